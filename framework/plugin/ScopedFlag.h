// A flag raised for the lifetime of a scope: set on construction, given back its previous value on
// destruction (also when the scope is left by an exception), so scopes nest. The thread of the flag.
#pragma once

class ScopedFlag
{
public:
  explicit ScopedFlag(bool& flag)
    : mFlag(flag),
      mOld(flag)
  {
    mFlag = true;
  }
  ~ScopedFlag() { mFlag = mOld; }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
  bool& mFlag;
  bool mOld;
};
