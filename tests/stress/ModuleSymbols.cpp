/*
 * Turns code addresses into function names and names into address ranges by reading the ELF symbol
 * table in a module's file. Both public functions hand visitFunctionsOfModule a visitor: one
 * compares names, the other addresses, and each leaves its result in captured variables. The file
 * is mapped and walked again on every call, so once for each frame of a stack.
 */
#include "ModuleSymbols.h"

#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <elf.h>
#include <filesystem>
#include <memory>
#include <sstream>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dlfcn.h>

namespace
{
/** The file's bytes, mapped read-only for as long as this object lives. */
class MappedFile
{
public:
    explicit MappedFile (const char* path)
    {
        const auto descriptor = open (path, O_RDONLY);

        if (descriptor < 0)
            return;

        struct stat info {};

        // On any failure data stays null and getSize gives 0, so a caller needs to check only the
        // size.
        if (fstat (descriptor, &info) == 0 && info.st_size > (off_t) sizeof (Elf64_Ehdr))
        {
            size = (size_t) info.st_size;
            data = mmap (nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);

            // mmap reports failure with MAP_FAILED, which is not null; it is turned into null
            // because the destructor and getSize test for that.
            if (data == MAP_FAILED)
                data = nullptr;
        }

        // The mapping outlives the descriptor, so it can be closed at once.
        close (descriptor);
    }

    ~MappedFile()
    {
        if (data != nullptr)
            munmap (data, size);
    }

    // A copy would unmap the same pages a second time.
    MappedFile (const MappedFile&) = delete;
    MappedFile& operator= (const MappedFile&) = delete;

    const unsigned char* bytes() const { return static_cast<const unsigned char*> (data); }
    size_t getSize() const { return data != nullptr ? size : 0; }

private:
    void* data = nullptr;
    size_t size = 0;
};
/** Calls visit (name, start, size) for each function in the symbol table of the file
    that holds the address, start being where the function sits in this process, until
    visit returns true; false when the file cannot be read or has no symbol table. */
template <typename Visitor>
bool visitFunctionsOfModule (const void* addressInModule, Visitor&& visit)
{
    Dl_info info {};

    if (addressInModule == nullptr || dladdr (addressInModule, &info) == 0 || info.dli_fname == nullptr)
        return false;

    const MappedFile file (info.dli_fname);
    const auto* bytes = file.bytes();

    // The size comes first: for an unmapped file bytes is null, and the later tests must not read
    // it.
    if (file.getSize() < sizeof (Elf64_Ehdr) || std::memcmp (bytes, ELFMAG, SELFMAG) != 0 || bytes[EI_CLASS] != ELFCLASS64)
        return false;

    const auto& header = *reinterpret_cast<const Elf64_Ehdr*> (bytes);

    if (header.e_shoff == 0 || header.e_shoff + (size_t) header.e_shnum * sizeof (Elf64_Shdr) > file.getSize())
        return false;

    const auto* sections = reinterpret_cast<const Elf64_Shdr*> (bytes + header.e_shoff);

    // The load bias: where the module's first address landed in this process.
    const auto bias = reinterpret_cast<std::uintptr_t> (info.dli_fbase);
    auto found = false;

    for (int s = 0; s < header.e_shnum; ++s)
    {
        const auto& symbols = sections[s];

        // SHT_SYMTAB is the full table, which stripping removes. Its sh_link is the index of the
        // section that holds the names.
        if (symbols.sh_type != SHT_SYMTAB || symbols.sh_link >= header.e_shnum)
            continue;

        const auto& names = sections[symbols.sh_link];

        if (symbols.sh_offset + symbols.sh_size > file.getSize() || names.sh_offset + names.sh_size > file.getSize())
            return false;

        const auto* first = reinterpret_cast<const Elf64_Sym*> (bytes + symbols.sh_offset);
        const auto count = symbols.sh_size / sizeof (Elf64_Sym);
        const auto* nameBytes = reinterpret_cast<const char*> (bytes + names.sh_offset);
        found = true;

        for (size_t i = 0; i < count; ++i)
        {
            const auto& symbol = first[i];

            if (ELF64_ST_TYPE (symbol.st_info) != STT_FUNC || symbol.st_name >= names.sh_size || symbol.st_size == 0)
                continue;

            // In a shared object linked at address 0, st_value is an offset: 0x1200 in a module
            // loaded at 0x7f0000000000 gives a start of 0x7f0000001200.
            if (visit (nameBytes + symbol.st_name, bias + symbol.st_value, (std::uintptr_t) symbol.st_size))
                return true;
        }
    }

    // True here means only that a table was walked, not that visit accepted a function.
    return found;
}

std::string demangled (const char* name)
{
    auto status = 0;
    // __cxa_demangle returns memory from malloc, hence std::free as the deleter. A name that is
    // not mangled, such as a C function's, sets a non-zero status and is returned unchanged.
    std::unique_ptr<char, decltype (&std::free)> readable (abi::__cxa_demangle (name, nullptr, nullptr, &status), &std::free);
    return status == 0 && readable != nullptr ? std::string (readable.get()) : std::string (name);
}
} // namespace

std::optional<AllocationCounter::AddressRange> findFunctionInModule (const void* addressInModule, const char* mangledName)
{
    std::optional<AllocationCounter::AddressRange> range;

    visitFunctionsOfModule (addressInModule, [&] (const char* name, std::uintptr_t start, std::uintptr_t size)
    {
        if (std::strcmp (name, mangledName) != 0)
            return false;

        // The end is one past the last byte: start 0x1000 and size 0x40 give 0x1000 to 0x1040. The
        // first function with the name wins.
        range = AllocationCounter::AddressRange { start, start + size };
        return true;
    });

    return range;
}

std::string describeCallStack (const AllocationCounter::Stack& stack)
{
    std::ostringstream text;

    for (int i = 0; i < stack.depth; ++i)
    {
        // a return address: the call itself is the byte before it
        const auto* frame = stack.frames[(size_t) i];
        const auto address = reinterpret_cast<std::uintptr_t> (frame) - 1;
        Dl_info info {};
        const auto inModule = dladdr (frame, &info) != 0 && info.dli_fname != nullptr;

        std::string function;
        std::uintptr_t offset = 0;

        visitFunctionsOfModule (frame, [&] (const char* name, std::uintptr_t start, std::uintptr_t size)
        {
            // When a call is the last instruction of a function, its return address already
            // belongs to what follows. For a function from 0x1000 to 0x1040 and a return address
            // of 0x1040, address is 0x103f and still matches.
            if (address < start || address >= start + size)
                return false;

            function = demangled (name);
            // Adding the 1 back gives the offset of the return address, 0x40 in that example, the
            // same measure as the fallback below uses.
            offset = address + 1 - start;
            return true;
        });

        // a file without a symbol table still names its exported functions
        if (function.empty() && inModule && info.dli_sname != nullptr)
        {
            function = demangled (info.dli_sname);
            offset = reinterpret_cast<std::uintptr_t> (frame) - reinterpret_cast<std::uintptr_t> (info.dli_saddr);
        }

        text << "  #" << i << ' ' << (inModule ? std::filesystem::path (info.dli_fname).filename().string() : std::string ("?"));

        // std::hex stays set on the stream, so std::dec has to follow, or the next frame numbers
        // would come out in hexadecimal.
        if (inModule)
            text << "+0x" << std::hex << (reinterpret_cast<std::uintptr_t> (frame) - reinterpret_cast<std::uintptr_t> (info.dli_fbase)) << std::dec;

        if (! function.empty())
            text << ' ' << function << "+0x" << std::hex << offset << std::dec;

        text << '\n';
    }

    return text.str();
}

