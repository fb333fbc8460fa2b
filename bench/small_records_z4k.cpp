// Writes a ".Z4K" session of many small value records, as a long read-out of single
// variables would hold, for measuring the value table's memory on it:
//   small_records_z4k RECORDS FILE
// The session variables say protocol 1, version 2.13.4; the other records are runs of
// array elements 0 to 255 of variables 1 to 8000 (which no journal or graph loader
// takes), with 1 to 4 data bytes each.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "session/stream_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: small_records_z4k RECORDS FILE\n");
    return 2;
  }
  const long long records = std::atoll(argv[1]);
  std::ofstream out(argv[2], std::ios::binary);
  if (records < 7 || !out) {
    std::fprintf(stderr, "small_records_z4k: bad count or cannot write %s\n", argv[2]);
    return 1;
  }
  const uint32_t t0 = 1268656200;  // 2010-03-15 12:30
  std::string s;
  const auto word = [](uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
  kalmet::AppendStreamRecord(s, 63, 0, 1, t0, std::string("12\0", 3));
  kalmet::AppendStreamRecord(s, 62, 0, 1, t0, std::string("345\0", 4));
  kalmet::AppendStreamRecord(s, 9401, 0, 1, t0, word(0));
  kalmet::AppendStreamRecord(s, 10315, 0, 1, t0, word(2));
  kalmet::AppendStreamRecord(s, 10316, 0, 1, t0, word(13));
  kalmet::AppendStreamRecord(s, 10317, 0, 1, t0, word(4));
  kalmet::AppendStreamRecord(s, 16370, 0, 1, t0, word(1));
  std::mt19937 rng(12);
  std::string data;
  for (long long k = 7; k < records; ++k) {
    data.resize(1 + rng() % 4);
    for (char& c : data) c = static_cast<char>(rng());
    kalmet::AppendStreamRecord(s, static_cast<uint16_t>(1 + k / 256 % 8000),
                               static_cast<uint8_t>(k % 256), 1,
                               t0 + static_cast<uint32_t>(k / 1000), data);
    if (s.size() >= (1u << 20)) {
      out.write(s.data(), static_cast<std::streamsize>(s.size()));
      s.clear();
    }
  }
  out.write(s.data(), static_cast<std::streamsize>(s.size()));
  return out ? 0 : 1;
}
