#include "engine/png_row_scaler.h"

#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <vector>

#if defined(TUNNIX_HAVE_LIBPNG)
#include <csetjmp>
#include <png.h>
#endif

namespace {

#if defined(TUNNIX_HAVE_LIBPNG) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN

// Qt's tables for scaling s samples down to d (see qimagescale.cpp): the first source sample of
// each destination sample, and the weights: the first sample's share in the low 16 bits and
// every further whole sample's share above them, out of 1 << 14.
struct Axis {
    std::vector<int> first;
    std::vector<int> shares;
};

Axis axisTables(int s, int d)
{
    Axis axis;
    axis.first.resize(size_t(d));
    axis.shares.resize(size_t(d));
    const qint64 inc = (qint64(s) << 16) / d;
    const int whole = ((d << 14) + s - 1) / s;
    qint64 val = 0;
    for (int i = 0; i < d; ++i) {
        axis.first[size_t(i)] = int(val >> 16);
        const int firstShare = int(((0x10000 - (val & 0xffff)) * whole) >> 16);
        axis.shares[size_t(i)] = firstShare | (whole << 16);
        val += inc;
    }
    return axis;
}

// How many source samples a destination sample reads with those weights.
int samplesRead(int shares)
{
    const int whole = shares >> 16;
    int count = 2;
    for (int left = (1 << 14) - (shares & 0xffff); left > whole; left -= whole)
        ++count;
    return count;
}

struct Sums {
    int r = 0;
    int g = 0;
    int b = 0;
    void add(quint32 pixel, int weight)
    {
        r += int((pixel >> 16) & 0xff) * weight;
        g += int((pixel >> 8) & 0xff) * weight;
        b += int(pixel & 0xff) * weight;
    }
};

// One destination pixel's row of source: Qt's qt_qimageScaleAARGB_helper along x.
Sums acrossRow(const quint32* row, int shares)
{
    const int whole = shares >> 16;
    const int firstShare = shares & 0xffff;
    Sums sums;
    sums.add(*row, firstShare);
    int left = (1 << 14) - firstShare;
    for (; left > whole; left -= whole)
        sums.add(*++row, whole);
    sums.add(*++row, left);
    return sums;
}

// libpng reports errors by a long jump back into scaled(); everything that lives across that
// jump is a member, so nothing is skipped on the way out.
void ignoreWarning(png_structp, png_const_charp) { }

void stopAtError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

class Decoder {
public:
    explicit Decoder(const QString& path)
        : m_file(path)
    {
    }
    ~Decoder() { png_destroy_read_struct(&m_png, &m_info, nullptr); }

    QImage scaled(QSize pixels);

private:
    static void read(png_structp png, png_bytep data, size_t length)
    {
        auto* file = static_cast<QFile*>(png_get_io_ptr(png));
        if (file->read(reinterpret_cast<char*>(data), qint64(length)) != qint64(length))
            png_error(png, "short read");
    }
    bool readHeader();
    bool planFor(QSize pixels);
    quint32* sourceRow(int row) { return m_ring.data() + size_t(row % m_depth) * size_t(m_width); }
    void scaleRow(int y);

    QFile m_file;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    int m_width = 0;
    int m_height = 0;
    Axis m_across;
    Axis m_down;
    int m_depth = 1;
    int m_rowsRead = 0;
    std::vector<quint32> m_ring;
    QImage m_out;
};

bool Decoder::readHeader()
{
    png_read_info(m_png, m_info);
    if (png_get_color_type(m_png, m_info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(m_png, m_info) != 8
        || png_get_interlace_type(m_png, m_info) != PNG_INTERLACE_NONE || png_get_valid(m_png, m_info, PNG_INFO_tRNS))
        return false;
    m_width = int(png_get_image_width(m_png, m_info));
    m_height = int(png_get_image_height(m_png, m_info));
    // Bytes B, G, R, 0xff: a Format_RGB32 pixel on a little-endian machine, as Qt reads it.
    png_set_bgr(m_png);
    png_set_filler(m_png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(m_png, m_info);
    return true;
}

bool Decoder::planFor(QSize pixels)
{
    if (pixels.isEmpty() || pixels.width() >= m_width || pixels.height() >= m_height)
        return false;
    m_across = axisTables(m_width, pixels.width());
    m_down = axisTables(m_height, pixels.height());
    // Qt reads as far as the last sample's weights reach; a table that would go past the
    // picture's edge is left to Qt.
    for (int i = 0; i < pixels.height(); ++i) {
        const int read = samplesRead(m_down.shares[size_t(i)]);
        if (m_down.first[size_t(i)] + read > m_height)
            return false;
        m_depth = std::max(m_depth, read);
    }
    for (int i = 0; i < pixels.width(); ++i) {
        if (m_across.first[size_t(i)] + samplesRead(m_across.shares[size_t(i)]) > m_width)
            return false;
    }
    m_ring.resize(size_t(m_depth) * size_t(m_width));
    m_out = QImage(pixels, QImage::Format_RGB32);
    return !m_out.isNull();
}

// Qt's qt_qimageScaleAARGB_down_xy for one destination row, its source rows read from the file
// as they are needed into a ring just deep enough for one destination row.
void Decoder::scaleRow(int y)
{
    const int first = m_down.first[size_t(y)];
    const int shares = m_down.shares[size_t(y)];
    for (const int last = first + samplesRead(shares) - 1; m_rowsRead <= last; ++m_rowsRead)
        png_read_row(m_png, reinterpret_cast<png_bytep>(sourceRow(m_rowsRead)), nullptr);
    const int whole = shares >> 16;
    const int firstShare = shares & 0xffff;
    auto* target = reinterpret_cast<quint32*>(m_out.scanLine(y));
    for (int x = 0; x < m_out.width(); ++x) {
        const int column = m_across.first[size_t(x)];
        const int columnShares = m_across.shares[size_t(x)];
        Sums total;
        auto addRow = [&](int row, int weight) {
            const Sums sums = acrossRow(sourceRow(row) + column, columnShares);
            total.r += (sums.r >> 4) * weight;
            total.g += (sums.g >> 4) * weight;
            total.b += (sums.b >> 4) * weight;
        };
        int row = first;
        addRow(row, firstShare);
        int left = (1 << 14) - firstShare;
        for (; left > whole; left -= whole)
            addRow(++row, whole);
        addRow(++row, left);
        target[x] = qRgb(total.r >> 24, total.g >> 24, total.b >> 24);
    }
}

QImage Decoder::scaled(QSize pixels)
{
    if (!m_file.open(QIODevice::ReadOnly))
        return {};
    m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &stopAtError, &ignoreWarning);
    m_info = m_png ? png_create_info_struct(m_png) : nullptr;
    if (!m_info)
        return {};
    png_set_read_fn(m_png, &m_file, &Decoder::read);
    if (setjmp(png_jmpbuf(m_png)))
        return {};
    if (!readHeader() || !planFor(pixels))
        return {};
    for (int y = 0; y < m_out.height(); ++y)
        scaleRow(y);
    return std::move(m_out);
}

#endif

}

namespace PngRowScaler {

bool isAvailable()
{
#if defined(TUNNIX_HAVE_LIBPNG) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    return true;
#else
    return false;
#endif
}

QImage decodeScaledDown(const QString& path, QSize pixels)
{
#if defined(TUNNIX_HAVE_LIBPNG) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    Decoder decoder(path);
    return decoder.scaled(pixels);
#else
    Q_UNUSED(path);
    Q_UNUSED(pixels);
    return {};
#endif
}

}
