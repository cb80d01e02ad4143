/*
 * Tests the .fxp program format. MakeFxpProgram wraps a state chunk in a 60-byte big-endian header
 * plus an 8-byte framework chunk header, and ParseFxpProgram unwraps it for one plug-in id.
 * ReadFxpHeader judges a whole or partial file through FormFault, NamesPlugin and IsCompleteFor.
 * The last tests use PluginBase's SavePresetAsFXP and LoadPresetFromFXP with a plug-in whose state
 * read can fail after applying part of itself. Offsets used throughout are 0 magic, 4 byte count,
 * 16 plug-in id, 24 program count, 28 name, 56 chunk size and 60 chunk.
 */
#include "framework/plugin/FxpProgram.h"
#include "framework/plugin/PluginBase.h"
#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

using yarvo::test::readBytes;
using yarvo::test::TempFolder;
using yarvo::test::writeBytes;

namespace
{

constexpr int32_t kId = FourCharCode("Krvl");

/// Two parameters; its state is a marker byte and the two values. A state that starts with a
/// different marker is read half-way (the first value applied) and then refused, like a damaged chunk.
struct FxpPlugin : PluginBase
{
  int restores = 0;
  int reads = 0;
  // Reported by LastStateReadApplied; the damaged-file test still expects parameter 0 back at its
  // default after such a read, and reads counts every UnserializeState call so a second read would
  // show.
  bool halfApplied = false;
  static PluginConfig config()
  {
    PluginConfig c;
    c.nParams = 2;
    c.uniqueID = kId;
    c.vendorVersion = 0x00010300;
    c.channelIOStr = "2-2";
    return c;
  }
  FxpPlugin()
    : PluginBase(config())
  {
    GetParam(0)->InitDouble("a", 1, 0, 10, 0.1);
    GetParam(1)->InitDouble("b", 2, 0, 10, 0.1);
  }
  bool SerializeState(IByteChunk& chunk) const override
  {
    const int8_t marker = 'S';
    chunk.Put(&marker);
    return SerializeParams(chunk);
  }
  int UnserializeState(const IByteChunk& chunk, int pos) override
  {
    ++reads;
    halfApplied = false;
    int8_t marker = 0;
    pos = chunk.Get(&marker, pos);
    if (pos < 0)
      return -1;
    // halfApplied is set only when a double follows the foreign marker; a lone foreign marker
    // returns -1 with nothing changed.
    if (marker != 'S')
    {
      double first = 0;
      if (chunk.Get(&first, pos) > 0)
      {
        GetParam(0)->Set(first);
        halfApplied = true;
      }
      return -1;
    }
    return UnserializeParams(chunk, pos);
  }
  bool LastStateReadApplied() const override { return halfApplied; }
  void OnRestoreState() override { ++restores; }
};

// Big-endian 32-bit value as four chars, e.g. be32(11) is three zero bytes then 0x0B; the header
// stores every number this way.
std::string be32(uint32_t v)
{
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

} // namespace

TEST(FxpProgram, WritesTheConventionalHeaderAroundTheChunk)
{
  IByteChunk state;
  state.PutBytes("xyz", 3);
  const std::string bytes = MakeFxpProgram(kId, 0x00010300, "My Preset", state);

  // The byte count leaves out the first 8 bytes: 60 header bytes minus 8, plus the 8-byte chunk
  // header, plus 3 state bytes gives 63; the trailing be32(1) is the program count.
  std::string expected = "CcnK" + be32(60 - 8 + 8 + 3) + "FPCh" + be32(1) + "Krvl" + be32(0x00010300) + be32(1);
  expected += std::string("My Preset") + std::string(28 - 9, '\0');
  // The chunk size covers the framework chunk header and the state: 8 + 3 = 11.
  expected += be32(8 + 3);
  expected += std::string("tffp", 4) + std::string("\x00\x00\x01\x00", 4) + "xyz";
  EXPECT_EQ(bytes, expected);

  const auto back = ParseFxpProgram(bytes, kId);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, state);

  // A name longer than the field is cut and stays terminated.
  const std::string longName = MakeFxpProgram(kId, 1, std::string(40, 'n'), state);
  // The name field spans offsets 28 to 55, so a 40-char name keeps 27 characters and byte 55 holds
  // the terminator.
  EXPECT_EQ(longName.substr(28, 27), std::string(27, 'n'));
  EXPECT_EQ(longName[28 + 27], '\0');
}

TEST(FxpProgram, RefusesFilesThatDoNotFit)
{
  IByteChunk state;
  state.PutBytes("state", 5);
  const std::string good = MakeFxpProgram(kId, 1, "p", state);
  // Overwrites bytes of the 73-byte valid file (60 header + 8 chunk header + 5 state) at one
  // offset, so each case breaks a single field.
  const auto patched = [&good](size_t pos, const std::string& with) {
    std::string bytes = good;
    bytes.replace(pos, with.size(), with);
    return bytes;
  };
  // fault: what the header's FormFault says (empty where only the plug-in's id or the chunk is wrong).
  const struct
  {
    const char* what;
    std::string bytes;
    const char* fault;
  } cases[] = {
      {"empty", "", "no .fxp program file"},
      {"header only", good.substr(0, 60), "cut short or damaged: its header counts 73 bytes, the file holds 60"},
      {"truncated chunk", good.substr(0, good.size() - 1), "cut short or damaged"},
      {"trailing bytes", good + "x", "cut short or damaged"},
      {"wrong magic", patched(0, "CcnX"), "it does not start with \"CcnK\""},
      {"parameter-list program", patched(8, "FxCk"), "no opaque program chunk"},
      {"another plug-in", patched(16, "Abcd"), ""},
      {"two programs", patched(24, be32(2)), "counts 2 programs"},
      {"byte count too large", patched(4, be32(0x7FFFFFF0)), "cut short or damaged"},
      {"chunk size too large", patched(56, be32(0xFFFFFFFF)), "chunk size 4294967295 does not fit the file's 73"},
      {"wrong chunk header", patched(60, "xxxx"), ""},
      {"wrong chunk version", patched(64, std::string("\x00\x00\x02\x00", 4)), ""},
  };
  // ParseFxpProgram must refuse every case, but FormFault judges only the header's form and sizes:
  // a wrong id, chunk tag or chunk version passes it with an empty fault, while "header only"
  // reports the 65 + 8 = 73 bytes its count implies against the 60 present.
  for (const auto& c : cases)
  {
    EXPECT_FALSE(ParseFxpProgram(c.bytes, kId).has_value()) << c.what;
    const std::string fault = ReadFxpHeader(c.bytes).FormFault();
    if (*c.fault == '\0')
      EXPECT_EQ(fault, "") << c.what;
    else
      EXPECT_NE(fault.find(c.fault), std::string::npos) << c.what << ": " << fault;
  }
  // A fileSize one byte past kMaxFxpFileBytes is refused on size alone, with every other header
  // field still valid.
  EXPECT_EQ(ReadFxpHeader(good).FormFault(), "");
  FxpHeader huge = ReadFxpHeader(good);
  huge.fileSize = kMaxFxpFileBytes + 1;
  EXPECT_EQ(huge.FormFault(), "the file is larger than 16 MiB");
}

TEST(FxpProgram, HeaderNamesThePluginBeforeItIsComplete)
{
  IByteChunk state;
  state.PutBytes("state", 5);
  const std::string good = MakeFxpProgram(kId, 1, "p", state);
  const struct
  {
    const char* what;
    std::string bytes;
    bool names;
    bool complete;
  } cases[] = {
      {"whole program", good, true, true},
      {"first 20 bytes", good.substr(0, 20), true, false},
      {"19 bytes: the id is cut", good.substr(0, 19), false, false},
      {"header with a damaged chunk size", good.substr(0, 56) + be32(1) + good.substr(60), true, false},
      {"another plug-in", good.substr(0, 16) + "Abcd" + good.substr(20), false, false},
      {"magic only", "CcnK", false, false},
  };
  for (const auto& c : cases)
  {
    // NamesPlugin needs the id's four bytes at offsets 16..19, so 20 bytes name the plug-in and 19
    // do not; IsCompleteFor also needs the size fields to agree with the bytes present, which a
    // chunk size of 1 breaks.
    const FxpHeader header = ReadFxpHeader(c.bytes);
    EXPECT_EQ(header.NamesPlugin(kId), c.names) << c.what;
    EXPECT_EQ(header.IsCompleteFor(kId), c.complete) << c.what;
  }

  // A file's header is read from its first bytes; its size is the file's.
  TempFolder folder;
  const std::string path = folder.file("p.fxp");
  writeBytes(path, good);
  // An existing file yields a header complete for kId; a missing file yields no header rather than
  // an empty one.
  const std::optional<FxpHeader> fromFile = ReadFxpFileHeader(path);
  ASSERT_TRUE(fromFile.has_value());
  EXPECT_TRUE(fromFile->IsCompleteFor(kId));
  EXPECT_FALSE(ReadFxpFileHeader(folder.file("missing.fxp")).has_value());
}

TEST(FxpProgram, BareStateOnlyWhereTheCallerAllowsIt)
{
  IByteChunk state;
  state.PutBytes("bare state", 10);
  // A program whose chunk is the state itself, without the framework's chunk header.
  const std::string framed = MakeFxpProgram(kId, 1, "p", state);
  // The 10 state bytes go straight to offset 60, then the byte count is patched to 70 - 8 = 62 and
  // the chunk size to 10 so the header agrees with the file.
  std::string bare = framed.substr(0, 60) + "bare state";
  bare.replace(4, 4, be32(static_cast<uint32_t>(bare.size() - 8)));
  bare.replace(56, 4, be32(10));

  EXPECT_FALSE(ParseFxpProgram(bare, kId).has_value());
  const auto optional = ParseFxpProgram(bare, kId, FxpChunkHeader::kOptional);
  ASSERT_TRUE(optional.has_value());
  EXPECT_EQ(*optional, state);
  // With the header present both read the same state; a wrong header version is refused by both.
  EXPECT_EQ(ParseFxpProgram(framed, kId, FxpChunkHeader::kOptional), ParseFxpProgram(framed, kId));
  std::string badVersion = framed;
  badVersion.replace(64, 4, std::string("\x00\x00\x02\x00", 4));
  EXPECT_FALSE(ParseFxpProgram(badVersion, kId, FxpChunkHeader::kOptional).has_value());
}

TEST(FxpProgram, PluginSavesAndLoadsBitExactly)
{
  TempFolder folder;
  FxpPlugin plugin;
  plugin.GetParam(0)->Set(3.3);
  plugin.GetParam(1)->Set(7.7);
  const std::string path = folder.file("Bright Lead.fxp");
  // The file must equal MakeFxpProgram with the plug-in's id, its vendor version and the file name
  // without folder or ".fxp" as program name.
  ASSERT_TRUE(plugin.SavePresetAsFXP(path.c_str()));

  IByteChunk state;
  plugin.SerializeState(state);
  EXPECT_EQ(readBytes(path), MakeFxpProgram(kId, 0x00010300, "Bright Lead", state));
  // no temporary file is left beside it
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

  FxpPlugin other;
  ASSERT_TRUE(other.LoadPresetFromFXP(path.c_str()));
  EXPECT_EQ(other.GetParam(0)->Value(), 3.3);
  EXPECT_EQ(other.GetParam(1)->Value(), 7.7);
  EXPECT_EQ(other.restores, 1);

  IByteChunk again;
  other.SerializeState(again);
  EXPECT_EQ(again, state);
}

TEST(FxpProgram, FailedLoadChangesNothing)
{
  TempFolder folder;
  FxpPlugin plugin;
  const std::string missing = folder.file("missing.fxp");
  EXPECT_FALSE(plugin.LoadPresetFromFXP(missing.c_str()));
  EXPECT_FALSE(plugin.LoadPresetFromFXP(folder.path().string().c_str())); // a folder

  // A valid header around a state the plug-in refuses after applying part of it.
  IByteChunk damaged;
  const int8_t badMarker = 'X';
  // Marker 'X' then the double 9.0 makes FxpPlugin set parameter 0 to 9 before refusing; the load
  // must still leave it at its default 1.0 and not reach OnRestoreState.
  damaged.Put(&badMarker);
  const double first = 9.0;
  damaged.Put(&first);
  const std::string path = folder.file("damaged.fxp");
  writeBytes(path, MakeFxpProgram(kId, 1, "damaged", damaged));
  EXPECT_FALSE(plugin.LoadPresetFromFXP(path.c_str()));
  EXPECT_EQ(plugin.GetParam(0)->Value(), 1.0);
  EXPECT_EQ(plugin.restores, 0);

  // A state refused before anything was applied is left alone: the old state is not read back.
  IByteChunk refused;
  const int8_t noValue = 'X';
  refused.Put(&noValue);
  writeBytes(path, MakeFxpProgram(kId, 1, "refused", refused));
  // Zeroed so the count covers only this load: with nothing after the marker halfApplied stays
  // false, and a count of one shows no second read followed.
  plugin.reads = 0;
  EXPECT_FALSE(plugin.LoadPresetFromFXP(path.c_str()));
  EXPECT_EQ(plugin.reads, 1);
  EXPECT_EQ(plugin.restores, 0);
}

TEST(FxpProgram, SaveIntoAMissingFolderFailsAndLeavesNothing)
{
  TempFolder folder;
  FxpPlugin plugin;
  const std::string path = (folder.path() / "no-such-folder" / "p.fxp").string();
  EXPECT_FALSE(plugin.SavePresetAsFXP(path.c_str()));
  EXPECT_FALSE(std::filesystem::exists(path));
}
