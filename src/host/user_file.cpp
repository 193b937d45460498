// USERS.DAT of the board.
#include "host/user_file.h"

#include <algorithm>
#include <limits>
#include <new>

#include "base/message_text.h"
#include "dos_names/dos_path.h"

namespace quilbex::host {

// Opens the board's user file, works out how many whole records it holds, and reads them in
// blocks. UserFile::Open must succeed first, as it sets the layout and the record count that limit
// later reads. UserFileReader walks a range of records over one page-aligned buffer, refilled
// through UserFile::ReadRecords, and keeps the first failure in outcome_, which stops further
// reading.
std::string UserFilePath(const HostDirectories& directories) {
  return directories.DataDirectory.Text() + kUserFileName;
}

namespace {

// Where the directory of USERS.DAT came from: a wrong data path shows at once.
std::string OriginOf(const HostDirectories& directories) {
  const std::string origin = DescribeDataPathOrigin(directories);
  if (origin.empty()) return "";
  return ". Its directory " + base::TextInMessage(directories.DataDirectory.Text()) + " is " +
         origin;
}

}  // namespace

// Quotes resolved_path_, so it suits only failures after the path has been resolved. It hides the
// namespace's function of the same name, hence the qualified call.
Error UserFile::Failure(const std::string& what, const std::string& reason) const {
  return quilbex::Failure(what + " the user file " + base::TextInMessage(stored_path_) + " (" +
                          dos_names::PathInMessage(resolved_path_) + "): " + reason + origin_);
}

Result<void> UserFile::Open(const HostDirectories& directories) {
  stored_path_ = UserFilePath(directories);
  // Reset before anything can fail: after a failed Open, ReadRecords yields no records and
  // PartialRecordWarning stays silent, even if an earlier file was open.
  record_count_ = 0;
  partial_bytes_ = 0;
  layout_ = directories.Layout;
  origin_ = OriginOf(directories);
  Result<std::string> resolved = dos_names::ResolveDosPath(stored_path_);
  if (!resolved.has_value()) {
    // Built without the member Failure, because this path has no resolved form to show.
    return quilbex::Failure("Cannot open the user file " + base::TextInMessage(stored_path_) +
                            ": " + resolved.error().reason + origin_);
  }
  resolved_path_ = resolved.value();
  if (Result<void> opened = file_.Open(resolved_path_); !opened) {
    return quilbex::Failure(DescribeOpenFailure("the user file " +
                                                    base::TextInMessage(stored_path_) + " (" +
                                                    dos_names::PathInMessage(resolved_path_) + ")",
                                                opened) +
                            origin_);
  }
  Result<std::uint64_t> size_bytes = file_.Size();
  if (!size_bytes) return Failure("Cannot read", size_bytes.error().reason);
  const std::uint64_t records = *size_bytes / layout_->UserRecordSize;
  if (records == 0) {
    // A board's user file holds at least its template record: this one would give lists
    // of nobody every night, and nobody would know why.
    const std::string size =
        *size_bytes == 0 ? "it is empty" : "it has " + std::to_string(*size_bytes) + " bytes";
    return Failure("Cannot rank", size + ", less than one user record of " +
                                      std::string(layout_->Generation) + ", " +
                                      std::to_string(layout_->UserRecordSize) +
                                      " bytes, so it holds no user; nothing was written. "
                                      "Restore the board's USERS.DAT, or correct the data path");
  }
  // With records of 528 bytes, a file of 1600 holds 3 whole records and 16 bytes over.
  partial_bytes_ = *size_bytes % layout_->UserRecordSize;
  // Record numbers are 32-bit, so a larger count is capped and does not wrap to a small one.
  record_count_ = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(records, std::numeric_limits<std::uint32_t>::max()));
  return Result<void>{};
}

// Records are numbered from 0, so the count of whole records is also the number of the broken one:
// 3 whole records put the rest in record 3.
std::optional<std::string> UserFile::PartialRecordWarning() const {
  if (partial_bytes_ == 0) return std::nullopt;
  return "the user file " + stored_path_ + " (" + dos_names::PathInMessage(resolved_path_) +
         ") ends " + std::to_string(partial_bytes_) + " bytes into record " +
         std::to_string(record_count_) + "; that part is ignored";
}

Result<std::uint32_t> UserFile::ReadRecords(std::uint32_t first, std::uint32_t count,
                                            std::uint8_t* buffer) const {
  if (first >= record_count_) return 0u;
  // Cannot wrap, as first is below the count. Of 100 records, first 96 and count 16 leave 4, so
  // the broken tail of the file is never asked for.
  count = std::min(count, record_count_ - first);
  // Size and offset are widened before multiplying; in 32 bits the offset would wrap in a file
  // over 4 GB.
  std::size_t wanted_bytes = std::size_t{count} * layout_->UserRecordSize;
  Result<std::size_t> read =
      file_.ReadAt(buffer, wanted_bytes, std::uint64_t{first} * layout_->UserRecordSize);
  if (!read) return Failure("Cannot read", read.error().reason);
  const std::size_t got_bytes = *read;
  if (got_bytes < wanted_bytes) {
    // The board shortened the file while we read it: the lists would be incomplete.
    return Failure("Cannot read", "the file became shorter while it was being read");
  }
  return count;
}

namespace {

// A whole number of pages from the aligned operator new, which every C++ library has
// (the C library's aligned_alloc is missing from some).
std::uint8_t* AllocateBlock(std::size_t bytes) {
  // Rounds up to whole pages: with pages of 4096 bytes, 4097 become 8192. Gives null when memory
  // runs out, and the block must be released with the matching aligned operator delete.
  const std::size_t page = UserFileReader::kPageBytes;
  return static_cast<std::uint8_t*>(::operator new((bytes + page - 1) / page * page,
                                                   std::align_val_t{page}, std::nothrow));
}

}  // namespace

// The block's size uses records_per_block_, which must therefore stay declared before block_ in
// the class.
UserFileReader::UserFileReader(const UserFile& file, std::uint32_t first_record,
                               std::uint32_t end_record)
    : file_(file),
      record_size_(file.layout().UserRecordSize),
      records_per_block_(RecordsPerBlock(file.layout())),
      block_(AllocateBlock(std::size_t{records_per_block_} * file.layout().UserRecordSize)),
      end_(std::min(end_record, file.RecordCount())),
      block_first_(first_record),
      next_(first_record) {
  // No exception is thrown; the failure waits in outcome_, and ReadNextBlock returns false before
  // touching the null block.
  if (!block_) outcome_ = quilbex::Failure("Cannot read the user file: out of memory");
}

// Reuses the allocated block for another range. outcome_ is kept, so a reader that has failed
// stays failed.
void UserFileReader::Restart(std::uint32_t first_record, std::uint32_t end_record) {
  end_ = std::min(end_record, file_.RecordCount());
  block_first_ = first_record;
  block_count_ = 0;
  next_ = first_record;
}

// False means either the end of the range or a failure; outcome_ tells which. next_ is not
// advanced here, so calling again with it unchanged reads the same block.
bool UserFileReader::ReadNextBlock() {
  if (!outcome_ || next_ >= end_) return false;
  block_first_ = next_;
  std::uint32_t count = std::min(records_per_block_, end_ - next_);
  Result<std::uint32_t> read = file_.ReadRecords(block_first_, count, block_.get());
  // Set to 0 on failure, so records of the previous block are not counted as part of this one.
  block_count_ = read ? *read : 0;
  if (!read) outcome_ = read.error();
  return outcome_ && block_count_ != 0;
}

}  // namespace quilbex::host
