/*
 * Reads our version record from an ELF executable. read maps the file (or reads it), and
 * findRecord checks the ELF identification, walks the section headers through ElfReader in the
 * file's width and byte order, and decodes the four numbers after the marker of the section named
 * VersionRecord::kSection. A read past the data throws out_of_range inside the reader, which read
 * turns, like every other miss, into the same PlatformError.
 */
#include "FileVersion.h"

#include "PlatformError.h"
#include "VersionRecord.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace platform {

namespace {

// Only the few ELF header fields needed to walk the section table.
constexpr int kIdentSize = 16;
constexpr unsigned char kClass32 = 1;
constexpr unsigned char kClass64 = 2;
constexpr unsigned char kDataLittle = 1;
constexpr unsigned char kDataBig = 2;
constexpr quint32 kSectionNoBits = 8; // SHT_NOBITS: occupies no bytes in the file

PlatformError noVersion(const QString& path)
{
    return PlatformError(
        QStringLiteral("A imagem do arquivo não contém informações de versão: %1").arg(path));
}

// Reads integers of the file's byte order from a byte block, checking every bound so that a
// damaged or foreign file can only end in "no version information".
class ElfReader
{
public:
    ElfReader(const QByteArray& data, bool bigEndian) : m_data(data), m_big(bigEndian) {}

    // offset <= total is checked first so that total - offset cannot wrap; e.g. total 100, offset
    // 96, size 8 fails since 8 > 4.
    bool has(quint64 offset, quint64 size) const
    {
        const auto total = static_cast<quint64>(m_data.size());
        return offset <= total && size <= total - offset;
    }
    quint16 u16(quint64 at) const { return read<quint16>(at); }
    quint32 u32(quint64 at) const { return read<quint32>(at); }
    quint64 u64(quint64 at) const { return read<quint64>(at); }
    // Unchecked: the callers below confirm the range with has() first.
    const char* bytes(quint64 at) const { return m_data.constData() + at; }

private:
    template <typename T> T read(quint64 at) const
    {
        if (!has(at, sizeof(T))) throw std::out_of_range("elf");
        const auto* p = reinterpret_cast<const uchar*>(m_data.constData() + at);
        return m_big ? qFromBigEndian<T>(p) : qFromLittleEndian<T>(p);
    }

    const QByteArray& m_data;
    bool m_big;
};

struct Section
{
    quint32 name = 0;
    quint32 type = 0;
    quint64 offset = 0;
    quint64 size = 0;
};

std::optional<FileVersion::Number> findRecord(const QByteArray& data)
{
    if (data.size() < kIdentSize || !data.startsWith("\x7f"
                                                     "ELF"))
        return std::nullopt;
    // Byte 4 of the identification gives the 32- or 64-bit layout, byte 5 the byte order.
    const auto elfClass = static_cast<unsigned char>(data[4]);
    const auto byteOrder = static_cast<unsigned char>(data[5]);
    if ((elfClass != kClass32 && elfClass != kClass64) || (byteOrder != kDataLittle && byteOrder != kDataBig))
        return std::nullopt;
    const bool is64 = elfClass == kClass64;
    const ElfReader elf(data, byteOrder == kDataBig);

    // The section-table offset, entry size, entry count and name-table index sit at different
    // offsets in the two layouts.
    const quint64 tableOffset = is64 ? elf.u64(0x28) : elf.u32(0x20);
    const quint16 entrySize = elf.u16(is64 ? 0x3A : 0x2E);
    const quint16 count = elf.u16(is64 ? 0x3C : 0x30);
    const quint16 namesIndex = elf.u16(is64 ? 0x3E : 0x32);
    // Entries smaller than the standard section header (0x40 or 0x28 bytes) would have their
    // fields read from the next entry, so such files are refused.
    if (count == 0 || namesIndex >= count || entrySize < (is64 ? 0x40 : 0x28)) return std::nullopt;

    const auto section = [&](quint16 i) {
        const quint64 at = tableOffset + static_cast<quint64>(i) * entrySize;
        Section s;
        s.name = elf.u32(at);
        s.type = elf.u32(at + 4);
        s.offset = is64 ? elf.u64(at + 0x18) : elf.u32(at + 0x10);
        s.size = is64 ? elf.u64(at + 0x20) : elf.u32(at + 0x14);
        return s;
    };
    const Section names = section(namesIndex);
    // Names are read from this table below without further checks, so all of it must lie in the
    // file.
    if (!elf.has(names.offset, names.size)) return std::nullopt;
    const QByteArray wanted(VersionRecord::kSection);

    for (quint16 i = 0; i < count; ++i) {
        const Section s = section(i);
        if (s.name >= names.size) continue;
        const char* name = elf.bytes(names.offset + s.name);
        // strnlen is bounded by the rest of the name table, so a name without its closing zero
        // cannot run past it.
        if (QByteArray(name, static_cast<qsizetype>(strnlen(name, names.size - s.name))) != wanted) continue;
        // The first section with the wanted name decides: if it holds no file bytes, is too small
        // or runs past the file, the search ends with no version and later sections are not looked
        // at.
        if (s.type == kSectionNoBits || s.size < sizeof(VersionRecord) ||
            !elf.has(s.offset, sizeof(VersionRecord)))
            return std::nullopt;
        if (std::memcmp(elf.bytes(s.offset), VersionRecord::kMarker, VersionRecord::kMarkerSize) != 0)
            return std::nullopt;
        const quint64 numbers = s.offset + VersionRecord::kMarkerSize;
        FileVersion::Number n;
        n.major = static_cast<int>(elf.u32(numbers));
        n.minor = static_cast<int>(elf.u32(numbers + 4));
        n.release = static_cast<int>(elf.u32(numbers + 8));
        n.build = static_cast<int>(elf.u32(numbers + 12));
        return n;
    }
    return std::nullopt;
}

} // namespace

FileVersion::Number FileVersion::read(const QString& path)
{
    if (!QFileInfo::exists(path))
        throw PlatformError(QStringLiteral("O arquivo especificado não foi encontrado: %1").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(
            QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(path, file.errorString()));
    // Mapped rather than read: executables are large and only a few hundred bytes are looked at.
    const qint64 size = file.size();
    // A zero size skips mapping; when mapping is skipped or fails, readAll takes the whole file.
    // fromRawData wraps the mapped bytes without copying them, and the mapping lasts while file is
    // open, past every use of data.
    uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    const QByteArray data =
        mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size) : file.readAll();
    try {
        if (const auto number = findRecord(data)) return *number;
    } catch (const std::out_of_range&) {
        // A section table pointing past the end of the file: not one of our executables.
    }
    throw noVersion(path);
}

} // namespace platform
