/*
 * Writes a HEIC file whose main picture is a grid of separately coded tiles, with a thumbnail
 * beside it. writeTiledHeic cuts up the image and passes each tile through coded, which has
 * libheif make a whole file in memory and then takes that apart. The results become a list of
 * Items sharing one Properties pool, and metaBox turns the list into the index of the new file.
 * The order of the list ties things together: locations counts offsets in it and the data is
 * joined in it, so both must walk it alike.
 */
#include "support/heif_grid.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <libheif/heif.h>

// libheif here encodes single images only. Each tile is encoded alone, its coded data and
// properties are taken out of that file, and the boxes of the grid file are written around them.
namespace fixtures {

namespace {

[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "tiled HEIC fixture failed: %s\n", qPrintable(what));
    std::abort();
}

// Big-endian, as box fields are: put(bytes, 0x0102, 2) appends 01 02. Bits above the size are
// dropped.
void put(QByteArray& bytes, quint32 value, int size) {
    for (int i = size - 1; i >= 0; --i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

// The reverse of put. A size of 0 gives 0, which itemData relies on for fields the iloc box leaves
// out.
quint32 get(const QByteArray& bytes, qsizetype at, int size) {
    if (size < 0 || at < 0 || at + size > bytes.size())
        fail(QStringLiteral("box read out of range"));
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | static_cast<quint8>(bytes[at + i]);
    return value;
}

QByteArray box(const char* type, const QByteArray& payload) {
    QByteArray bytes;
    // The size counts its own four bytes and the type's, so an empty payload gives 8.
    put(bytes, static_cast<quint32>(payload.size() + 8), 4);
    bytes.append(type, 4);
    return bytes + payload;
}

QByteArray fullBox(const char* type, int version, quint32 flags, const QByteArray& payload) {
    QByteArray header;
    // The version takes the top byte, the flags the lower three: version 2 with flag 1 gives 02 00
    // 00 01.
    put(header, static_cast<quint32>(version) << 24 | flags, 4);
    return box(type, header + payload);
}

// The whole boxes found in a run of boxes.
std::vector<QByteArray> boxesIn(const QByteArray& run) {
    std::vector<QByteArray> boxes;
    for (qsizetype at = 0; at + 8 <= run.size();) {
        const auto size = static_cast<qsizetype>(get(run, at, 4));
        // The format also has the sizes 0 (up to the end) and 1 (a 64-bit size follows); neither
        // is handled, and both end the process here. A size of 0 would otherwise keep the loop in
        // place.
        if (size < 8 || at + size > run.size())
            fail(QStringLiteral("box size"));
        boxes.push_back(run.mid(at, size));
        at += size;
    }
    return boxes;
}

QByteArray typeOf(const QByteArray& box) {
    return box.mid(4, 4);
}

// The payload of the first box of that type in a run of boxes.
QByteArray payloadOf(const QByteArray& run, const char* type) {
    for (const QByteArray& found : boxesIn(run)) {
        if (typeOf(found) == type)
            return found.mid(8);
    }
    fail(QStringLiteral("no %1 box").arg(type));
}

// One image coded by libheif: its properties other than its size, and its coded data.
struct Coded {
    // Whole boxes with their headers, ready to be joined into an ipco box.
    std::vector<QByteArray> properties;
    QByteArray data;
};

// The write callback for libheif; it appends, so the file may arrive in pieces.
heif_error appendTo(heif_context*, const void* data, size_t size, void* userdata) {
    static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data),
                                               static_cast<qsizetype>(size));
    return {heif_error_Ok, heif_suberror_Unspecified, ""};
}

QByteArray encodedFile(const QImage& source) {
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code ||
        heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB,
                          heif_chroma_interleaved_RGB, &image)
            .code ||
        heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code)
        fail(QStringLiteral("HEVC encoder"));
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    // Copied row by row, because QImage pads its rows to four bytes and the stride of libheif's
    // plane may differ from that.
    for (int y = 0; y < rgb.height(); ++y)
        std::copy_n(rgb.constScanLine(y), rgb.width() * 3, plane + y * stride);
    heif_encoder_set_lossy_quality(encoder, 85);
    QByteArray file;
    heif_writer writer{1, appendTo};
    if (heif_context_encode_image(context, image, encoder, nullptr, nullptr).code ||
        heif_context_write(context, &writer, &file).code)
        fail(QStringLiteral("HEVC encoding"));
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return file;
}

// The extents of the file's one item, joined.
QByteArray itemData(const QByteArray& file, const QByteArray& iloc) {
    // The layout hangs on the version: the count and ids take two bytes before version 2 and four
    // from then on, and the construction method exists from version 1. In version 1 the first
    // item's id therefore ends at 6 + 2 + 2 = 10.
    const int version = static_cast<int>(get(iloc, 0, 1));
    const int offsetSize = static_cast<int>(get(iloc, 4, 1) >> 4);
    const int lengthSize = static_cast<int>(get(iloc, 4, 1) & 15);
    const int baseSize = static_cast<int>(get(iloc, 5, 1) >> 4);
    const int indexSize = version > 0 ? static_cast<int>(get(iloc, 5, 1) & 15) : 0;
    const int idSize = version < 2 ? 2 : 4;
    qsizetype at = 6 + idSize + idSize; // the count, then the first item's id
    if (version > 0)
        at += 2; // its construction method, which is the file
    at += 2;     // its data reference
    const quint32 base = get(iloc, at, baseSize);
    at += baseSize;
    const quint32 extents = get(iloc, at, 2);
    at += 2;
    QByteArray data;
    for (quint32 i = 0; i < extents; ++i) {
        at += indexSize;
        // Counted from the start of the file, so it can go to file.mid as it is.
        const quint32 offset = base + get(iloc, at, offsetSize);
        at += offsetSize;
        const quint32 length = get(iloc, at, lengthSize);
        at += lengthSize;
        data += file.mid(offset, length);
    }
    return data;
}

Coded coded(const QImage& image) {
    const QByteArray file = encodedFile(image);
    // meta is a full box, so its version and flags are stepped over to reach the boxes inside;
    // iprp and ipco are plain boxes and need no such step.
    const QByteArray meta = payloadOf(file, "meta").mid(4);
    Coded result;
    for (const QByteArray& property : boxesIn(payloadOf(payloadOf(meta, "iprp"), "ipco"))) {
        // The size is left out because writeTiledHeic puts its own spatialExtent in front;
        // otherwise an item would carry two.
        if (typeOf(property) != "ispe")
            result.properties.push_back(property);
    }
    result.data = itemData(file, payloadOf(meta, "iloc"));
    return result;
}

QByteArray spatialExtent(QSize size) {
    QByteArray payload;
    put(payload, static_cast<quint32>(size.width()), 4);
    put(payload, static_cast<quint32>(size.height()), 4);
    return fullBox("ispe", 0, 0, payload);
}

// The properties of every item, shared where equal; indexes count from 1.
class Properties {
public:
    // Adds the property if it is new and gives its place in the container. associations writes
    // these places into the file, so entries must not move once handed out. Counting starts at 1
    // because 0 means no property.
    int index(const QByteArray& property) {
        for (size_t i = 0; i < m_all.size(); ++i) {
            if (m_all[i] == property)
                return static_cast<int>(i) + 1;
        }
        m_all.push_back(property);
        return static_cast<int>(m_all.size());
    }
    QByteArray container() const {
        QByteArray payload;
        for (const QByteArray& property : m_all)
            payload += property;
        return box("ipco", payload);
    }

private:
    std::vector<QByteArray> m_all;
};

struct Item {
    quint16 id;
    const char* type;
    // Set for the tiles, which aren't to be shown on their own; references also picks the grid's
    // tiles by it.
    bool hidden;
    std::vector<int> properties;
    QByteArray data;
    bool inMeta; // the grid's description lives in the meta box
};

QByteArray itemInfo(const std::vector<Item>& items) {
    QByteArray entries;
    put(entries, static_cast<quint32>(items.size()), 2);
    for (const Item& item : items) {
        QByteArray payload;
        put(payload, item.id, 2);
        // No protection; after the type comes an empty name, just its closing zero.
        put(payload, 0, 2);
        payload.append(item.type, 4);
        payload.append('\0');
        // Flag 1 marks the item as hidden.
        entries += fullBox("infe", 2, item.hidden ? 1 : 0, payload);
    }
    return fullBox("iinf", 0, 0, entries);
}

QByteArray associations(const std::vector<Item>& items) {
    QByteArray payload;
    put(payload, static_cast<quint32>(items.size()), 4);
    for (const Item& item : items) {
        put(payload, item.id, 2);
        put(payload, static_cast<quint32>(item.properties.size()), 1);
        // The top bit marks the property as essential and leaves seven for the index: 3 is written
        // as 0x83, and indexes must stay below 128.
        for (const int index : item.properties)
            put(payload, 0x80u | static_cast<quint32>(index), 1);
    }
    return fullBox("ipma", 0, 0, payload);
}

// Items in the meta box point into its idat; the others into the mdat that starts at dataStart.
QByteArray locations(const std::vector<Item>& items, quint32 dataStart) {
    QByteArray payload;
    put(payload, 0x44, 1); // four-byte offsets and lengths
    put(payload, 0, 1);    // no base offsets, no extent indexes
    put(payload, static_cast<quint32>(items.size()), 2);
    quint32 inMeta = 0;
    quint32 inData = dataStart;
    for (const Item& item : items) {
        put(payload, item.id, 2);
        // The construction method: 1 counts the offset from the start of idat, 0 from the start of
        // the file.
        put(payload, item.inMeta ? 1 : 0, 2);
        // Data reference 0 is this same file; the 1 after it is the number of extents.
        put(payload, 0, 2);
        put(payload, 1, 2);
        // An item moves only the counter of its own place. With dataStart 500, tiles of 100 and 60
        // bytes lie at 500 and 600 and the thumbnail at 660, while the grid lies at 0 in idat.
        quint32& offset = item.inMeta ? inMeta : inData;
        put(payload, offset, 4);
        put(payload, static_cast<quint32>(item.data.size()), 4);
        offset += static_cast<quint32>(item.data.size());
    }
    return fullBox("iloc", 1, 0, payload);
}

QByteArray references(const std::vector<Item>& items, quint16 grid, quint16 thumbnail) {
    QByteArray tiles;
    put(tiles, grid, 2);
    // All items but the grid and the thumbnail are tiles. The count must match the ids that
    // follow, whose order decides where a reader places them: row by row, left to right.
    put(tiles, static_cast<quint32>(items.size() - 2), 2);
    for (const Item& item : items) {
        if (item.hidden)
            put(tiles, item.id, 2);
    }
    // The reference runs from the thumbnail to the grid, not the other way round.
    QByteArray describes;
    put(describes, thumbnail, 2);
    put(describes, 1, 2);
    put(describes, grid, 2);
    return fullBox("iref", 0, 0, box("dimg", tiles) + box("thmb", describes));
}

QByteArray metaBox(const std::vector<Item>& items, const Properties& properties, quint16 grid,
                   quint16 thumbnail, quint32 dataStart) {
    QByteArray handler;
    put(handler, 0, 4);
    handler.append("pict", 4);
    handler.append(12, '\0'); // reserved
    handler.append('\0');
    // The grid is the primary item, so a reader opens the whole picture and not a tile.
    QByteArray primary;
    put(primary, grid, 2);
    QByteArray described;
    for (const Item& item : items) {
        if (item.inMeta)
            described += item.data;
    }
    return fullBox("meta", 0, 0,
                   fullBox("hdlr", 0, 0, handler) + fullBox("pitm", 0, 0, primary) +
                       itemInfo(items) + references(items, grid, thumbnail) +
                       box("iprp", properties.container() + associations(items)) +
                       locations(items, dataStart) + box("idat", described));
}

// Rows and columns are stored less one in a byte each, so there can be up to 256 of either; width
// and height have two bytes, so up to 65535.
QByteArray gridDescription(int rows, int columns, QSize size) {
    QByteArray payload;
    put(payload, 0, 2); // version, and sixteen-bit sizes
    put(payload, static_cast<quint32>(rows - 1), 1);
    put(payload, static_cast<quint32>(columns - 1), 1);
    put(payload, static_cast<quint32>(size.width()), 2);
    put(payload, static_cast<quint32>(size.height()), 2);
    return payload;
}

} // namespace

void writeTiledHeic(const QString& path, const QImage& image, int tileSide,
                    const QImage& thumbnail) {
    // Rounded up: a width of 100 with tiles of 64 gives (100 + 63) / 64 = 2 columns.
    const int columns = (image.width() + tileSide - 1) / tileSide;
    const int rows = (image.height() + tileSide - 1) / tileSide;
    Properties properties;
    std::vector<Item> items;
    // Counted up before each use, so the first tile gets 1.
    quint16 id = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // The last row and column reach past the image; the grid's size crops them.
            Coded tile = coded(image.copy(column * tileSide, row * tileSide, tileSide, tileSide));
            // Edge tiles are full size too, since the tiles of a grid must all be equal;
            // QImage::copy fills what lies beyond the image with zero pixels.
            std::vector<int> indexes{properties.index(spatialExtent({tileSide, tileSide}))};
            for (const QByteArray& property : tile.properties)
                indexes.push_back(properties.index(property));
            items.push_back({++id, "hvc1", true, indexes, tile.data, false});
        }
    }
    const quint16 grid = ++id;
    std::vector<int> gridProperties{properties.index(spatialExtent(image.size()))};
    items.push_back(
        {grid, "grid", false, gridProperties, gridDescription(rows, columns, image.size()), true});
    const Coded small = coded(thumbnail);
    std::vector<int> smallProperties{properties.index(spatialExtent(thumbnail.size()))};
    for (const QByteArray& property : small.properties)
        smallProperties.push_back(properties.index(property));
    const quint16 thumbnailId = ++id;
    items.push_back({thumbnailId, "hvc1", false, smallProperties, small.data, false});

    QByteArray fileType("heic");
    put(fileType, 0, 4);
    fileType += "mif1heic";
    const QByteArray head = box("ftyp", fileType);
    // The offsets depend on the size of the meta box that holds them. They take four bytes
    // whatever their value, so a first pass with 0 already gives the final size.
    const qsizetype metaSize = metaBox(items, properties, grid, thumbnailId, 0).size();
    // The 8 is the header of mdat: after an ftyp of 24 bytes and a meta box of 500, the data
    // starts at 532.
    const auto dataStart = static_cast<quint32>(head.size() + metaSize + 8);
    QByteArray data;
    for (const Item& item : items) {
        if (!item.inMeta)
            data += item.data;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(head + metaBox(items, properties, grid, thumbnailId, dataStart) +
                   box("mdat", data)) < 0)
        fail(path);
}

} // namespace fixtures
