// A short MIDI message with its sample offset in the current block. Plain value type, made by the
// wrappers on the audio thread and handed to ProcessMidiMsg.
#pragma once

#include <cstdint>

struct IMidiMsg
{
  enum EStatusMsg
  {
    kNone = 0,
    kNoteOff = 8,
    kNoteOn = 9,
    kPolyAftertouch = 10,
    kControlChange = 11,
    kProgramChange = 12,
    kChannelAftertouch = 13,
    kPitchWheel = 14
  };

  int mOffset = 0;
  uint8_t mStatus = 0;
  uint8_t mData1 = 0;
  uint8_t mData2 = 0;

  IMidiMsg() = default;
  IMidiMsg(int offset, uint8_t status, uint8_t data1, uint8_t data2)
    : mOffset(offset),
      mStatus(status),
      mData1(data1),
      mData2(data2)
  {}

  /// The kind of message (the high nibble of the status byte); kNone for anything that is not a
  /// channel message.
  EStatusMsg StatusMsg() const
  {
    const int kind = mStatus >> 4;
    return kind >= kNoteOff && kind <= kPitchWheel ? static_cast<EStatusMsg>(kind) : kNone;
  }
  /// 0 to 15.
  int Channel() const { return mStatus & 0x0F; }

  /// Note number of a note on, note off or poly aftertouch, else -1.
  int NoteNumber() const
  {
    const EStatusMsg kind = StatusMsg();
    return (kind == kNoteOn || kind == kNoteOff || kind == kPolyAftertouch) ? mData1 : -1;
  }
  /// Velocity of a note on or note off, else -1.
  int Velocity() const
  {
    const EStatusMsg kind = StatusMsg();
    return (kind == kNoteOn || kind == kNoteOff) ? mData2 : -1;
  }
  /// Controller number of a control change, else -1.
  int ControlChangeIdx() const { return StatusMsg() == kControlChange ? mData1 : -1; }
  /// Value 0 to 1 of a control change of controller idx, else -1.
  double ControlChange(int idx) const
  {
    return (StatusMsg() == kControlChange && mData1 == idx) ? mData2 / 127.0 : -1.0;
  }

  void MakeNoteOnMsg(int noteNumber, int velocity, int offset, int channel = 0)
  {
    Set(offset, kNoteOn, channel, noteNumber, velocity);
  }
  void MakeNoteOffMsg(int noteNumber, int offset, int channel = 0) { Set(offset, kNoteOff, channel, noteNumber, 0); }
  void MakeControlChangeMsg(int idx, double value, int channel = 0, int offset = 0)
  {
    const double clamped = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
    Set(offset, kControlChange, channel, idx, static_cast<int>(clamped * 127.0 + 0.5));
  }

private:
  void Set(int offset, EStatusMsg kind, int channel, int data1, int data2)
  {
    mOffset = offset;
    mStatus = static_cast<uint8_t>((kind << 4) | (channel & 0x0F));
    mData1 = static_cast<uint8_t>(data1 & 0x7F);
    mData2 = static_cast<uint8_t>(data2 & 0x7F);
  }
};
