#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Measures an HTTP response as it arrives: the size of a page is the number
// of bytes after the first blank line (CR LF CR LF). Only what the progress
// text needs is kept, never the response itself: the head line being read
// (at most maxHeadLineBytes of it) and the last three bytes, so a page of any
// size, or a head that never ends, costs a fixed amount of memory.
class ResponseMeter
{
public:
    static constexpr qsizetype maxHeadLineBytes = 64 * 1024;
    // A head still without its blank line after this many bytes is not an
    // HTTP response head; the probe gives up on it.
    static constexpr qint64 maxHeadBytes = 1024 * 1024;

    void reset();

    // One arrival as the socket reports it. Returns the progress text to show,
    // or a null string for an arrival that shows none (before the head was
    // complete, including the arrival that completes it).
    QString arrive(QByteArrayView bytes);

    // The same work split up: an arrival read from the socket in several
    // pieces is fed piece by piece; progress is decided by the caller from
    // headerDone() as it was before the arrival.
    void feed(QByteArrayView bytes);
    // Body bytes that need not be looked at (only valid once headerDone()).
    void countBody(qint64 byteCount);

    bool headerDone() const { return m_bodyStart >= 0; }
    bool headTooLong() const { return !headerDone() && m_total > maxHeadBytes; }
    // Bytes received so far; once the head is complete, bytes of the body
    // only. Held as a 32-bit number like every size, so it stops at its
    // largest value instead of wrapping round.
    qint32 received() const;
    // Body bytes so far, not held at the 32-bit limit; 0 before the head is complete.
    qint64 bodyBytes() const { return headerDone() ? m_total - m_bodyStart : 0; }
    // The Content-Length of the head, 0 when absent or not a whole number.
    qint32 contentLength() const { return m_contentLength; }

    // "Downloaded N bytes" or "Downloaded N from L (P%)".
    QString progressText() const;

    // What the meter holds in memory, for tests of its bound.
    qsizetype retainedBytes() const { return m_line.capacity() + m_tail.capacity(); }

private:
    void scanHeadText(QByteArrayView text);
    void appendToLine(QByteArrayView text);
    void examineLine(QByteArrayView line);
    void finishHead(qint64 blankLineStart);

    qint64 m_total = 0;      // every byte received
    qint64 m_bodyStart = -1; // offset of the first body byte, -1 while the head is incomplete
    QByteArray m_tail;       // the last (up to) three bytes, not yet scanned as head text
    QByteArray m_line;       // the head line being read, without its line end
    bool m_lineTruncated = false;
    bool m_lineEndsWithCr = false;
    bool m_contentLengthDecided = false;
    qint32 m_contentLength = 0;
};

// The value a Content-Length line gives: the whole number after the line's
// first space (blanks around it allowed), 0 when there is none or it does not
// fit in 32 bits.
qint32 contentLengthOfLine(QByteArrayView line);

// received / (contentLength / 100), rounded to the nearest whole number with
// halves going to the even neighbour.
qint64 progressPercent(qint64 received, qint64 contentLength);
