// A platform for offscreen editors that answers every file prompt at once with one path and
// remembers what it was asked ("file name|save or open|extensions").
#pragma once

#include "framework/graphics/IGraphicsPlatform.h"

#include <string>

namespace yarvo::test
{

class AnsweringPlatform : public IGraphicsPlatform
{
public:
  void PromptForFile(const std::string& fileName, const std::string&, EFileAction action, const std::string& extensions,
                     FileCompletion completion) override
  {
    asked = fileName + "|" + (action == EFileAction::Save ? "save" : "open") + "|" + extensions;
    completion(answer, "");
  }
  std::string answer;
  std::string asked;
};

} // namespace yarvo::test
