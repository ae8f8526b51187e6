#include "Good.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <thread>

#include "Cp1251.h"
#include "Errors.h"
#include "TextFile.h"

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

const std::string& EmptyTextMessage() {
    static const std::string message = cp1251::FromUtf8("Строка пустая!");
    return message;
}

const std::string& TooLongMessage() {
    static const std::string message = cp1251::FromUtf8("Слишком длинная строка!");
    return message;
}

const std::string& NegativeQuantityMessage() {
    static const std::string message = cp1251::FromUtf8("Количество не может быть отрицательным!");
    return message;
}

constexpr std::size_t MaxNameLength = 32;

// Only the Latin and the Cyrillic letters of the two contiguous ranges change
// case; Ё, ё and the other letters of the code page stay as they are.
constexpr bool IsSmall(unsigned b) { return (b >= 97 && b <= 122) || b >= 224; }
constexpr bool IsCapital(unsigned b) { return (b >= 65 && b <= 90) || (b >= 192 && b <= 223); }

// The case functions as tables of the 256 byte values: names are short, and
// a lookup per byte is cheaper on them than any loop that vectorises.
using TCaseTable = std::array<unsigned char, 256>;

constexpr TCaseTable MakeCaseTable(bool upper) {
    TCaseTable table{};
    for (unsigned b = 0; b < 256; ++b) {
        const unsigned mapped = upper ? (IsSmall(b) ? b - 32 : b) : (IsCapital(b) ? b + 32 : b);
        table[b] = static_cast<unsigned char>(mapped);
    }
    return table;
}

constexpr TCaseTable UpperTable = MakeCaseTable(true);
constexpr TCaseTable LowerTable = MakeCaseTable(false);

char MapCase(const TCaseTable& table, char c) { return static_cast<char>(table[static_cast<unsigned char>(c)]); }

}  // namespace

char UpperChar(char c) { return MapCase(UpperTable, c); }

namespace {

// The bytes [first, last) of a text that the name rule keeps, or the
// rule's refusal.
void TrimForName(const std::string& s, std::size_t& first, std::size_t& last) {
    first = 0;
    last = s.size();
    while (first < last && IsBlank(s[first])) ++first;
    while (last > first && IsBlank(s[last - 1])) --last;

    if (first == last) throw Exception(EmptyTextMessage());
    if (last - first > MaxNameLength) throw Exception(TooLongMessage());
}

// LowerText of eight bytes at once. The capitals of both ranges have bit 5
// clear, so lowering one sets that bit. A byte whose low seven bits lie in
// 65..90 is A-Z, or with bit 7 set one of 193..218, Cyrillic capitals; a
// byte with bits 7 and 6 set is 192..255, and setting bit 5 of the small
// letters among them changes nothing. Each test leaves its answer in bit 7
// of the byte itself; nothing carries from one byte into another.
std::uint64_t LowerWord(std::uint64_t x) {
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    constexpr std::uint64_t High = 0x80 * Ones;
    const std::uint64_t low = x & ~High;
    const std::uint64_t latin = (low + (128 - 65) * Ones) & ~(low + (128 - 91) * Ones);
    const std::uint64_t cyrillic = x & (x << 1);
    return x | (((latin | cyrillic) & High) >> 2);
}

std::uint64_t LoadWord(const char* from) {
    std::uint64_t word = 0;
    std::memcpy(&word, from, sizeof word);
    return word;
}

void StoreWord(char* to, std::uint64_t word) { std::memcpy(to, &word, sizeof word); }

// LowerText of the bytes [from, from + size), in place, a word at a time.
// Lowering a byte twice gives what lowering it once does, so a text of at
// least eight bytes ends with a word that may overlap the one before it;
// that last word is loaded before any store, so no load waits on a store
// it only half overlaps. Shorter texts go through the table.
void LowerInPlace(char* from, std::size_t size) {
    constexpr std::size_t Word = sizeof(std::uint64_t);
    if (size < Word) {
        for (; size > 0; ++from, --size) *from = MapCase(LowerTable, *from);
        return;
    }
    const std::uint64_t last = LowerWord(LoadWord(from + size - Word));
    for (std::size_t at = 0; at + Word < size; at += Word) StoreWord(from + at, LowerWord(LoadWord(from + at)));
    StoreWord(from + size - Word, last);
}

// UpperChar of the first character, LowerText of the rest, in place. The
// words start with the first byte, where the copy that filled the name
// started its stores: a word that straddled two stores would wait for
// both.
void ApplyNameCase(std::string& name) {
    const char first = name[0];
    LowerInPlace(name.data(), name.size());
    name[0] = MapCase(UpperTable, first);
}

// Stores NormalizeName(value) in field. The value is checked before the
// field is touched, so a refusal leaves it as it was; value may be field
// itself, which is then normalised where it stands. Loading a large file
// runs this twice for every good, so it allocates nothing it can avoid.
void AssignName(std::string& field, const std::string& value) {
    std::size_t first = 0;
    std::size_t last = 0;
    TrimForName(value, first, last);
    if (&field != &value) {
        field.assign(value, first, last - first);
    } else if (first != 0 || last != field.size()) {
        field.erase(last);
        field.erase(0, first);
    }
    ApplyNameCase(field);
}

}  // namespace

std::string LowerText(const std::string& s) {
    std::string result(s);
    LowerInPlace(result.data(), result.size());
    return result;
}

std::string NormalizeName(const std::string& s) {
    std::size_t first = 0;
    std::size_t last = 0;
    TrimForName(s, first, last);
    std::string result(s, first, last - first);
    ApplyNameCase(result);
    return result;
}

void TGood::SetName(const std::string& value) { AssignName(FName, value); }

void TGood::SetCountry(const std::string& value) { AssignName(FCountry, value); }

void TGood::SetQuantity(std::int32_t value) {
    if (value < 0) throw Exception(NegativeQuantityMessage());
    FQuantity = value;
}

namespace {

// The longest record that WriteTo puts together in one piece: two names of
// the rule's length, the longest quantity and three line ends.
constexpr std::size_t MaxQuantityDigits = 11;  // -2147483648

// Copies a text of at most 32 bytes with a few fixed-size moves, two that
// overlap in the middle where needed, instead of a call per field. The
// destination has room for 32 bytes.
char* PutShort(char* at, const std::string& text) {
    const char* from = text.data();
    const std::size_t size = text.size();
    if (size >= 16) {
        std::memcpy(at, from, 16);
        std::memcpy(at + size - 16, from + size - 16, 16);
    } else if (size >= 8) {
        std::memcpy(at, from, 8);
        std::memcpy(at + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
        std::memcpy(at, from, 4);
        std::memcpy(at + size - 4, from + size - 4, 4);
    } else {
        for (std::size_t i = 0; i < size; ++i) at[i] = from[i];
    }
    return at + size;
}

char* PutLineEnd(char* at) {
    at[0] = '\r';
    at[1] = '\n';
    return at + 2;
}

}  // namespace

const std::size_t TGood::RecordRoom = 2 * MaxNameLength + MaxQuantityDigits + 3 * 2;

char* TGood::FormatRecord(char* at) const {
    if (FName.size() > MaxNameLength || FCountry.size() > MaxNameLength) return nullptr;
    char* const end = at + RecordRoom;
    at = PutLineEnd(PutShort(at, FName));
    at = PutLineEnd(PutShort(at, FCountry));
    return PutLineEnd(std::to_chars(at, end, FQuantity).ptr);
}

// The three lines are formatted straight into the file's buffer: two
// text-file calls and no copies. The flush that ends a record has nothing
// to do after that write: the write itself hands the buffer on once it
// holds 64 KiB. Fields longer than the name rule allows go line by line.
void TGood::WriteTo(TTextFile& file) const {
    if (FName.size() <= MaxNameLength && FCountry.size() <= MaxNameLength) {
        char* const record = file.WriteRoom(RecordRoom);
        CheckIO(file);
        file.Written(FormatRecord(record));
        CheckIO(file);
        return;
    }
    file.Write(FName);
    file.WriteLn();
    CheckIO(file);
    file.Write(FCountry);
    file.WriteLn();
    CheckIO(file);
    file.WriteInt(FQuantity);
    file.WriteLn();
    CheckIO(file);
    file.Flush();
    CheckIO(file);
}

// ---- the pool of goods ------------------------------------------------------

namespace {

// The pool hides the goods' memory from AddressSanitizer, which then could
// not tell a good used after it was freed: sanitized builds use the general
// allocator instead.
#if defined(__SANITIZE_ADDRESS__)
#define ZAK_GOOD_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZAK_GOOD_POOL 0
#endif
#endif
#ifndef ZAK_GOOD_POOL
#define ZAK_GOOD_POOL 1
#endif

// Slots of one size cut from blocks of 64 KiB: a freed slot goes on a list
// for the next good. The blocks are kept for the life of the process, so
// the memory of a register that was freed serves the next one: taking a
// hundred megabytes afresh from the system costs more than reading the
// file they are filled from. A spin lock guards the pool: goods are made
// on one thread at a time nearly always, and an uncontended lock costs one
// atomic exchange.
class TGoodPool {
public:
    constexpr TGoodPool() = default;

    void* Take() {
        const TLock lock(FBusy);
        if (FFree == nullptr && FUnused == FEnd) AddBlock();  // may raise bad_alloc
        if (FFree != nullptr) {
            TSlot* const slot = FFree;
            FFree = slot->Next;
            return slot;
        }
        void* const slot = FUnused;
        FUnused += SlotSize;
        return slot;
    }

    void Give(void* good) noexcept {
        const TLock lock(FBusy);
        auto* const slot = static_cast<TSlot*>(good);
        slot->Next = FFree;
        FFree = slot;
    }

private:
    struct TSlot {
        TSlot* Next;
    };
    struct TBlock {
        TBlock* Previous;
    };

    class TLock {
    public:
        explicit TLock(std::atomic_flag& busy) noexcept : FFlag(busy) {
            while (FFlag.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
        }
        ~TLock() { FFlag.clear(std::memory_order_release); }
        TLock(const TLock&) = delete;
        TLock& operator=(const TLock&) = delete;

    private:
        std::atomic_flag& FFlag;
    };

    static constexpr std::size_t Align = alignof(std::max_align_t);
    static constexpr std::size_t SlotSize = (sizeof(TGood) + alignof(TGood) - 1) / alignof(TGood) * alignof(TGood);
    static constexpr std::size_t HeaderSize = (sizeof(TBlock) + Align - 1) / Align * Align;
    static constexpr std::size_t BlockSize = std::size_t{64} << 10;
    static_assert(SlotSize >= sizeof(TSlot) && alignof(TGood) <= Align);

    void AddBlock() {
        auto* const block = static_cast<TBlock*>(::operator new(BlockSize));
        block->Previous = FBlocks;
        FBlocks = block;
        FUnused = reinterpret_cast<char*>(block) + HeaderSize;
        FEnd = FUnused + (BlockSize - HeaderSize) / SlotSize * SlotSize;
    }

    std::atomic_flag FBusy;
    TBlock* FBlocks = nullptr;  // every block, newest first: all stay in use
    TSlot* FFree = nullptr;
    char* FUnused = nullptr;  // the unused slots of the newest block, up to FEnd
    char* FEnd = nullptr;
};

// Never destroyed: goods that outlive static destruction may still be freed.
constinit TGoodPool GoodPool;

}  // namespace

void* TGood::operator new(std::size_t size) {
    if (!ZAK_GOOD_POOL || size != sizeof(TGood)) return ::operator new(size);
    return GoodPool.Take();
}

void TGood::operator delete(void* good, std::size_t size) noexcept {
    if (good == nullptr) return;
    if (!ZAK_GOOD_POOL || size != sizeof(TGood)) return ::operator delete(good);
    GoodPool.Give(good);
}

// ---- reading and writing ---------------------------------------------------------

// All three lines are read before anything is validated, so a record whose
// quantity cannot be read reports that first. Whatever fails, the good goes
// back to the state of a new one and the caller gets the general error.
void TGood::ReadFrom(TTextFile& file) {
    try {
        file.ReadLineLn(FName);
        CheckIO(file);
        file.ReadLineLn(FCountry);
        CheckIO(file);
        file.ReadIntLn(FQuantity);
        CheckIO(file);
        SetName(FName);
        SetCountry(FCountry);
        SetQuantity(FQuantity);
    } catch (const Exception& error) {
        FName.clear();
        FCountry.clear();
        FQuantity = 0;
        throw Exception(error.Message());
    }
}

// A read that starts at the end of the data reaches no line: the data
// ended with the line end before it. The record's first line counts even
// when nothing of it could be read.
void TGood::ReadFrom(TTextFile& file, std::int64_t& lastLine) {
    const std::int64_t firstLine = file.LineNumber();
    try {
        ReadFrom(file);
    } catch (const Exception&) {
        lastLine = std::max(firstLine, file.LastLineReached());
        throw;
    }
    lastLine = std::max(firstLine, file.LastLineReached());
}
