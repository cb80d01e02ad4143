/*
 * Tests IMidiMsg: the status byte's high nibble picks the kind and its low nibble the channel, and
 * accessors that do not fit the kind return -1.
 */
#include "framework/plugin/IMidiMsg.h"

#include <gtest/gtest.h>

TEST(IMidiMsg, DecodesChannelMessages)
{
  const struct
  {
    uint8_t status, data1, data2;
    IMidiMsg::EStatusMsg kind;
    int channel, note, velocity, cc;
  } cases[] = {
      {0x90, 60, 100, IMidiMsg::kNoteOn, 0, 60, 100, -1},     {0x8F, 61, 0, IMidiMsg::kNoteOff, 15, 61, 0, -1},
      {0xB3, 7, 127, IMidiMsg::kControlChange, 3, -1, -1, 7}, {0xE0, 0, 64, IMidiMsg::kPitchWheel, 0, -1, -1, -1},
      {0xF8, 0, 0, IMidiMsg::kNone, 8, -1, -1, -1}, // clock: not a channel message
  };
  for (const auto& c : cases)
  {
    // 0xF8 still reports channel 8 from its low nibble even though its kind is kNone.
    const IMidiMsg msg(5, c.status, c.data1, c.data2);
    EXPECT_EQ(msg.StatusMsg(), c.kind) << int(c.status);
    EXPECT_EQ(msg.Channel(), c.channel) << int(c.status);
    EXPECT_EQ(msg.NoteNumber(), c.note) << int(c.status);
    EXPECT_EQ(msg.Velocity(), c.velocity) << int(c.status);
    EXPECT_EQ(msg.ControlChangeIdx(), c.cc) << int(c.status);
  }
}

TEST(IMidiMsg, BuildsMessages)
{
  IMidiMsg msg;
  msg.MakeControlChangeMsg(74, 0.5, 2, 9);
  EXPECT_EQ(msg.mStatus, 0xB2);
  EXPECT_EQ(msg.mOffset, 9);
  // A normalised 0.5 becomes the 7-bit value 64 (0.5 × 127 = 63.5), read back as 64/127; asking
  // for another controller number gives -1.
  EXPECT_DOUBLE_EQ(msg.ControlChange(74), 64.0 / 127.0);
  EXPECT_EQ(msg.ControlChange(1), -1.0);
  msg.MakeNoteOnMsg(200, 300, 0, 17); // out-of-range values are masked into MIDI's 7 bits
  EXPECT_EQ(msg.StatusMsg(), IMidiMsg::kNoteOn);
  EXPECT_LE(msg.NoteNumber(), 127);
  EXPECT_LE(msg.Velocity(), 127);
}
