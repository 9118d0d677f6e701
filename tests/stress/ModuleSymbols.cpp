#include "ModuleSymbols.h"

#include <cstring>
#include <elf.h>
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

        if (fstat (descriptor, &info) == 0 && info.st_size > (off_t) sizeof (Elf64_Ehdr))
        {
            size = (size_t) info.st_size;
            data = mmap (nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);

            if (data == MAP_FAILED)
                data = nullptr;
        }

        close (descriptor);
    }

    ~MappedFile()
    {
        if (data != nullptr)
            munmap (data, size);
    }

    MappedFile (const MappedFile&) = delete;
    MappedFile& operator= (const MappedFile&) = delete;

    const unsigned char* bytes() const { return static_cast<const unsigned char*> (data); }
    size_t getSize() const { return data != nullptr ? size : 0; }

private:
    void* data = nullptr;
    size_t size = 0;
};
} // namespace

std::optional<AllocationCounter::AddressRange> findFunctionInModule (const void* addressInModule, const char* mangledName)
{
    Dl_info info {};

    if (addressInModule == nullptr || dladdr (addressInModule, &info) == 0 || info.dli_fname == nullptr)
        return {};

    const MappedFile file (info.dli_fname);
    const auto* bytes = file.bytes();

    if (file.getSize() < sizeof (Elf64_Ehdr) || std::memcmp (bytes, ELFMAG, SELFMAG) != 0 || bytes[EI_CLASS] != ELFCLASS64)
        return {};

    const auto& header = *reinterpret_cast<const Elf64_Ehdr*> (bytes);

    if (header.e_shoff == 0 || header.e_shoff + (size_t) header.e_shnum * sizeof (Elf64_Shdr) > file.getSize())
        return {};

    const auto* sections = reinterpret_cast<const Elf64_Shdr*> (bytes + header.e_shoff);

    // The load bias: where the module's first address landed in this process.
    const auto bias = reinterpret_cast<std::uintptr_t> (info.dli_fbase);

    for (int s = 0; s < header.e_shnum; ++s)
    {
        const auto& symbols = sections[s];

        if (symbols.sh_type != SHT_SYMTAB || symbols.sh_link >= header.e_shnum)
            continue;

        const auto& names = sections[symbols.sh_link];

        if (symbols.sh_offset + symbols.sh_size > file.getSize() || names.sh_offset + names.sh_size > file.getSize())
            return {};

        const auto* first = reinterpret_cast<const Elf64_Sym*> (bytes + symbols.sh_offset);
        const auto count = symbols.sh_size / sizeof (Elf64_Sym);
        const auto* nameBytes = reinterpret_cast<const char*> (bytes + names.sh_offset);

        for (size_t i = 0; i < count; ++i)
        {
            const auto& symbol = first[i];

            if (ELF64_ST_TYPE (symbol.st_info) != STT_FUNC || symbol.st_name >= names.sh_size || symbol.st_size == 0)
                continue;

            if (std::strcmp (nameBytes + symbol.st_name, mangledName) == 0)
                return AllocationCounter::AddressRange { bias + symbol.st_value, bias + symbol.st_value + symbol.st_size };
        }
    }

    return {};
}
