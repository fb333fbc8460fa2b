/*
 * Unpacks a .Z5K container. It skips the fixed header, then walks the sections until the first
 * stream section, whose body is copied into the memory stream. Damaged framing met before that
 * section raises TSessionError.
 */
#include "session/z5k_container.h"

#include "common/little_endian.h"
#include "session/session_error.h"

namespace kalmet {

bool UnpackZ5K(TByteStream& file, TMemoryStream& out) {
  out.Clear();
  if (file.Remaining() < kZ5KHeaderSize) throw TSessionError("Неверный формат заголовка");
  file.Seek(file.Position() + kZ5KHeaderSize);
  while (file.Position() < file.Size()) {
    if (file.Remaining() < kZ5KSectionHeaderSize) throw TSessionError("Неверный заголовок секции");
    uint8_t head[kZ5KSectionHeaderSize];
    file.ReadBuffer(head, sizeof head);
    const uint8_t type = head[0];
    const uint64_t size = LittleEndian<uint32_t>(head, 1);
    // A zero-size section has no body, so the loop goes straight to the next header.
    if (size == 0) continue;
    if (type == kZ5KStreamSection) {
      // For example, a declared size of 1000 with 600 bytes left copies the 600 bytes and returns
      // false.
      const bool whole = size <= file.Remaining();
      out.CopyFrom(file, whole ? size : file.Remaining());
      out.Seek(0);
      return whole;
    }
    if (size > file.Remaining()) throw TSessionError("Неверный размер секции");
    // The body of another section is passed over, so that the next header is read
    // where it starts.
    file.Seek(file.Position() + size);
  }
  return true;
}

}  // namespace kalmet
