#include "watch/ResponseMeter.h"

#include <cmath>
#include <limits>

namespace {

constexpr char blankLine[] = "\r\n\r\n";
constexpr qsizetype blankLineSize = 4;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

void ResponseMeter::reset()
{
    m_total = 0;
    m_bodyStart = -1;
    m_tail.clear();
    m_line.clear();
    m_line.squeeze();
    m_lineTruncated = false;
    m_lineEndsWithCr = false;
    m_contentLengthDecided = false;
    m_contentLength = 0;
}

QString ResponseMeter::arrive(QByteArrayView bytes)
{
    const bool showProgress = headerDone();
    feed(bytes);
    return showProgress ? progressText() : QString();
}

void ResponseMeter::countBody(qint64 byteCount)
{
    Q_ASSERT(headerDone());
    m_total += byteCount;
}

void ResponseMeter::feed(QByteArrayView bytes)
{
    const qint64 before = m_total;
    m_total += bytes.size();
    if (headerDone() || bytes.isEmpty())
        return;

    // The blank line may begin in the last three bytes of earlier arrivals,
    // so look across those and the first three new bytes, then in the new
    // bytes alone; the text received earlier is never searched again.
    QByteArray seam = m_tail;
    seam.append(bytes.first(qMin<qsizetype>(3, bytes.size())));
    const qsizetype inSeam = seam.indexOf(blankLine);
    if (inSeam >= 0 && inSeam < m_tail.size()) {
        scanHeadText(QByteArrayView(m_tail).first(inSeam));
        finishHead(before - m_tail.size() + inSeam);
        return;
    }
    const qsizetype inBytes = bytes.indexOf(QByteArrayView(blankLine, blankLineSize));
    if (inBytes >= 0) {
        scanHeadText(m_tail);
        scanHeadText(bytes.first(inBytes));
        finishHead(before + inBytes);
        return;
    }

    // No blank line yet: everything but the last three bytes is head text.
    if (bytes.size() >= 3) {
        scanHeadText(m_tail);
        scanHeadText(bytes.first(bytes.size() - 3));
        m_tail = bytes.last(3).toByteArray();
    } else {
        QByteArray joined = m_tail + bytes.toByteArray();
        const qsizetype keep = qMin<qsizetype>(3, joined.size());
        scanHeadText(QByteArrayView(joined).first(joined.size() - keep));
        m_tail = joined.right(keep);
    }
}

void ResponseMeter::finishHead(qint64 blankLineStart)
{
    // The text before the blank line ends with the head's last line.
    if (!m_contentLengthDecided)
        examineLine(m_line);
    m_bodyStart = blankLineStart + blankLineSize;
    m_tail.clear();
    m_tail.squeeze();
    m_line.clear();
    m_line.squeeze();
}

// Head text is split into lines at CR LF only; a lone LF stays in its line.
void ResponseMeter::scanHeadText(QByteArrayView text)
{
    while (!text.isEmpty() && !m_contentLengthDecided) {
        const qsizetype lf = text.indexOf('\n');
        const QByteArrayView piece = lf < 0 ? text : text.first(lf);
        appendToLine(piece);
        if (!piece.isEmpty())
            m_lineEndsWithCr = piece.back() == '\r';
        if (lf < 0)
            return;
        if (m_lineEndsWithCr) {
            // A truncated line lost its CR with the rest of its end.
            if (!m_lineTruncated)
                m_line.chop(1);
            examineLine(m_line);
            m_line.clear();
            m_lineTruncated = false;
            m_lineEndsWithCr = false;
        } else {
            appendToLine("\n");
        }
        text = text.sliced(lf + 1);
    }
}

void ResponseMeter::appendToLine(QByteArrayView text)
{
    const qsizetype room = maxHeadLineBytes - m_line.size();
    if (text.size() > room) {
        m_lineTruncated = true;
        text = text.first(qMax<qsizetype>(0, room));
    }
    // Grow no further than the limit: appending alone could double past it.
    const qsizetype needed = m_line.size() + text.size();
    if (needed > m_line.capacity())
        m_line.reserve(qMin(maxHeadLineBytes, qMax(needed, 2 * m_line.capacity())));
    m_line.append(text);
}

void ResponseMeter::examineLine(QByteArrayView line)
{
    if (!line.contains(QByteArrayView("Content-Length")))
        return;
    // Only the first such line counts, whatever it holds.
    m_contentLengthDecided = true;
    m_contentLength = contentLengthOfLine(line);
}

qint32 ResponseMeter::received() const
{
    const qint64 value = headerDone() ? m_total - m_bodyStart : m_total;
    return static_cast<qint32>(qMin<qint64>(value, std::numeric_limits<qint32>::max()));
}

QString ResponseMeter::progressText() const
{
    const qint32 got = received();
    if (m_contentLength < 1)
        return QStringLiteral("Downloaded ") + QString::number(got) + QStringLiteral(" bytes");
    return QStringLiteral("Downloaded ") + QString::number(got) + QStringLiteral(" from ")
        + QString::number(m_contentLength) + QStringLiteral(" (")
        + QString::number(progressPercent(got, m_contentLength)) + QStringLiteral("%)");
}

qint32 contentLengthOfLine(QByteArrayView line)
{
    const qsizetype space = line.indexOf(' ');
    if (space < 0)
        return 0;
    QByteArrayView number = line.sliced(space + 1);
    while (!number.isEmpty() && isBlank(number.front()))
        number = number.sliced(1);
    while (!number.isEmpty() && isBlank(number.back()))
        number.chop(1);
    bool negative = false;
    if (!number.isEmpty() && (number.front() == '+' || number.front() == '-')) {
        negative = number.front() == '-';
        number = number.sliced(1);
    }
    if (number.isEmpty())
        return 0;
    qint64 value = 0;
    for (const char c : number) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            return 0;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min())
        return 0;
    return static_cast<qint32>(value);
}

qint64 progressPercent(qint64 received, qint64 contentLength)
{
    const double quotient = double(received) / (double(contentLength) / 100.0);
    const double lower = std::floor(quotient);
    const double fraction = quotient - lower;
    if (fraction > 0.5)
        return qint64(lower) + 1;
    if (fraction < 0.5)
        return qint64(lower);
    return std::fmod(lower, 2.0) == 0.0 ? qint64(lower) : qint64(lower) + 1;
}
