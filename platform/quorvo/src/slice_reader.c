/* Finds the measurement section of a container file and reads its slices one at a time from the
   stream. Open measures the file, walks the section headers to the first type-2 section and leaves
   the stream at its body, along with a count of whole slices. Next then reads in sequence, so
   nothing else may move the stream between calls. On an open failure the reader does not keep the
   file. */
#define _FILE_OFFSET_BITS 64
#include "slice_reader.h"

#include <sys/types.h>

#include "quorvo.h"

enum { kHeaderSize = 80, kSectionHeaderSize = 5 };

/* Section sizes are little-endian: bytes 10 27 00 00 give 10000. */
static uint32_t ReadU32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

int32_t QvReaderOpen(QvSliceReader* reader, FILE* file) {
  reader->file = 0;
  reader->slicesLeft = 0;
  reader->truncated = 0;
  if (fseeko(file, 0, SEEK_END) != 0) return QV_E_OPEN;
  const off_t end = ftello(file);
  if (end < 0) return QV_E_OPEN;
  const uint64_t size = (uint64_t)end;
  if (size < kHeaderSize) return QV_E_FORMAT;
  uint64_t pos = kHeaderSize;
  uint64_t slices = 0;
  int truncated = 0;
  /* Walk the sections; a body of another type is passed over as a whole. A file cut
   * short ends the walk: the measurement section, if it was reached, keeps its whole
   * slices. */
  while (pos < size) {
    uint8_t head[kSectionHeaderSize];
    /* A partial section header at the end marks the file as cut short. */
    if (size - pos < kSectionHeaderSize) {
      truncated = 1;
      break;
    }
    if (fseeko(file, (off_t)pos, SEEK_SET) != 0 ||
        fread(head, 1, sizeof head, file) != sizeof head) {
      return QV_E_OPEN;
    }
    pos += kSectionHeaderSize;
    uint64_t bodySize = ReadU32(head + 1);
    /* A body running past the end is clipped to what remains. With 500 bytes left in a measurement
       section, 500 / 96 gives 5 slices, and the reader is flagged truncated. */
    if (bodySize > size - pos) {
      truncated = 1;
      bodySize = size - pos;
      if (head[0] != QUORVO_SECTION_TYPE) break;
    }
    if (head[0] == QUORVO_SECTION_TYPE) {
      slices = bodySize / QUORVO_SLICE_SIZE;
      break;
    }
    pos += bodySize;
  }
  /* The seek is needed only when a slice will be read. */
  if (slices > 0 && fseeko(file, (off_t)pos, SEEK_SET) != 0) return QV_E_OPEN;
  reader->file = file;
  reader->slicesLeft = slices;
  reader->truncated = truncated;
  return QV_OK;
}

int32_t QvReaderNext(QvSliceReader* reader, uint8_t* slice96) {
  if (reader->slicesLeft == 0) return reader->truncated ? QV_E_TRUNCATED : QV_END;
  uint8_t slice[QUORVO_SLICE_SIZE];
  if (fread(slice, 1, sizeof slice, reader->file) != sizeof slice) {
    /* After a short read, no more slices are attempted; later calls report QV_END or
       QV_E_TRUNCATED. */
    reader->slicesLeft = 0;
    return QV_E_READ;
  }
  --reader->slicesLeft;
  for (int i = 0; i < QUORVO_SLICE_SIZE; ++i) slice96[i] = slice[i];
  return QV_OK;
}

void QvReaderClose(QvSliceReader* reader) {
  if (reader->file) fclose(reader->file);
  reader->file = 0;
  reader->slicesLeft = 0;
  reader->truncated = 0;
}
