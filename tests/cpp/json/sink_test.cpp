// The output of the JSON writers: bytes asked for and counted go into the
// string, which is cut to them when the sink goes, an exception included;
// where the checks are compiled in, counting more than was asked for stops
// the program.

#include "json/sink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

using json::detail::Sink;

TEST(JsonSink, KeepsWhatWasCounted) {
  std::string out = "ab";
  {
    Sink sink(out);
    char* w = sink.room(100);
    std::memcpy(w, "cdef", 4);
    sink.advance(3);  // the 'f' was not counted
    sink.put('g');
    sink.put(std::string(40, 'h'));
  }
  EXPECT_EQ(out, "abcdeg" + std::string(40, 'h'));

  std::string thrown = "x";
  try {
    Sink sink(thrown);
    std::memcpy(sink.room(8), "yz", 2);
    sink.advance(2);
    throw std::runtime_error("midway");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(thrown, "xyz");
}

TEST(JsonSinkDeathTest, CountingPastTheRoomStops) {
  if (!RECIPE_SINK_CHECKS) GTEST_SKIP() << "the sink's checks are not compiled into this build";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto count = [](std::size_t asked, std::size_t first, std::size_t second) {
    std::string out;
    Sink sink(out);
    sink.room(asked);
    sink.advance(first);
    sink.advance(second);
  };
  EXPECT_DEATH(count(4, 5, 0), "passes the room asked for");
  EXPECT_DEATH(count(4, 3, 2), "passes the room asked for");
  EXPECT_DEATH(count(0, 0, 1), "passes the room asked for");
  count(4, 3, 1);  // exactly the room
}

}  // namespace
