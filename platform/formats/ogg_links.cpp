// The pages of an Ogg file as libogg finds them, whichever byte it starts from, and the links
// they make.
#include "platform/formats/ogg_links.h"
#include "platform/formats/byte_order.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <vorbis/codec.h>

namespace {
constexpr size_t PageHeaderBytes = 27;

// A place where the capture pattern "OggS" stands, and what libogg makes of it.
struct Candidate {
    size_t at;
    size_t bytes; // header and body, when whole
    bool whole;   // the bytes it declares are all there
    bool page;    // whole, with a checksum that matches
    uint32_t serial;
    bool first; // the page begins its logical stream
};

Candidate Examine(const uint8_t* d, size_t size, size_t at) {
    Candidate c{at, OggWholePageBytes(d, size, at), false, false, 0, false};
    if (c.bytes == 0) return c;
    c.whole = true;
    const size_t header = PageHeaderBytes + d[at + 26], body = c.bytes - header;
    uint8_t copy[PageHeaderBytes + 255];
    std::memcpy(copy, d + at, header);
    std::memset(copy + 22, 0, 4);
    ogg_page og{copy, long(header), const_cast<uint8_t*>(d + at + header), long(body)};
    ogg_page_checksum_set(&og);
    c.page = std::memcmp(copy + 22, d + at + 22, 4) == 0;
    c.serial = GetLe32(d + at + 14);
    c.first = (d[at + 5] & 2) != 0;
    return c;
}

std::vector<Candidate> Candidates(const uint8_t* d, size_t size) {
    std::vector<Candidate> out;
    static const uint8_t capture[4] = {'O', 'g', 'g', 'S'};
    const uint8_t* end = d + size;
    for (const uint8_t* p = std::search(d, end, capture, capture + 4); p != end;
         p = std::search(p + 1, end, capture, capture + 4))
        out.push_back(Examine(d, size, size_t(p - d)));
    return out;
}

// The pages a read from the start takes: a page, then the search goes on after it; a bad
// checksum is skipped; a candidate that declares more bytes than there are ends the read.
std::vector<const Candidate*> Walk(const std::vector<Candidate>& all) {
    std::vector<const Candidate*> pages;
    size_t from = 0;
    for (const Candidate& c : all) {
        if (c.at < from) continue;
        if (!c.whole) break;
        if (!c.page) continue;
        pages.push_back(&c);
        from = c.at + c.bytes;
    }
    return pages;
}

struct LinkFormat {
    int channels;
    long rate;
};

// The three Vorbis headers of one link's pages, as libvorbisfile reads them; false when they
// are not all there or do not parse.
bool ReadLinkHeaders(const uint8_t* d, const std::vector<const Candidate*>& pages, LinkFormat* format) {
    ogg_stream_state os;
    ogg_stream_init(&os, int(pages.front()->serial));
    vorbis_info vi;
    vorbis_comment vc;
    vorbis_info_init(&vi);
    vorbis_comment_init(&vc);
    int headers = 0;
    bool ok = true;
    for (size_t i = 0; ok && headers < 3 && i < pages.size(); ++i) {
        const Candidate& c = *pages[i];
        const size_t header = PageHeaderBytes + d[c.at + 26];
        ogg_page og{const_cast<uint8_t*>(d + c.at), long(header), const_cast<uint8_t*>(d + c.at + header),
                    long(c.bytes - header)};
        ok = ogg_stream_pagein(&os, &og) == 0;
        ogg_packet op;
        int got;
        while (ok && headers < 3 && (got = ogg_stream_packetout(&os, &op)) != 0) {
            ok = got > 0 && (headers > 0 || vorbis_synthesis_idheader(&op)) &&
                 vorbis_synthesis_headerin(&vi, &vc, &op) == 0;
            ++headers;
        }
    }
    ok = ok && headers == 3;
    format->channels = vi.channels;
    format->rate = vi.rate;
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    ogg_stream_clear(&os);
    return ok;
}

// A chain libvorbisfile finds as it is: every capture pattern a page of the read from the
// start, the pages joined end to end over the whole file; each link one logical stream of its
// own serial number, begun by its first page, whose headers parse to the first link's rate
// and channels.
bool CleanChain(const uint8_t* d, size_t size, const std::vector<Candidate>& all,
                const std::vector<const Candidate*>& pages) {
    if (pages.size() != all.size()) return false;
    size_t at = 0;
    for (const Candidate* c : pages) {
        if (c->at != at) return false;
        at += c->bytes;
    }
    if (at != size) return false;
    std::vector<uint32_t> serials;
    LinkFormat first{0, 0};
    for (size_t begin = 0; begin < pages.size();) {
        const uint32_t serial = pages[begin]->serial;
        if (!pages[begin]->first || std::find(serials.begin(), serials.end(), serial) != serials.end())
            return false;
        serials.push_back(serial);
        size_t end = begin + 1;
        while (end < pages.size() && !pages[end]->first) {
            if (pages[end]->serial != serial) return false;
            ++end;
        }
        LinkFormat format;
        if (!ReadLinkHeaders(d, {pages.begin() + long(begin), pages.begin() + long(end)}, &format))
            return false;
        if (begin == 0) first = format;
        if (format.channels != first.channels || format.rate != first.rate) return false;
        begin = end;
    }
    return true;
}
} // namespace

size_t OggWholePageBytes(const uint8_t* data, size_t size, size_t at) {
    const size_t left = size - at;
    if (left < PageHeaderBytes || left < PageHeaderBytes + data[at + 26]) return 0;
    const size_t header = PageHeaderBytes + data[at + 26];
    size_t body = 0;
    for (size_t i = PageHeaderBytes; i < header; ++i)
        body += data[at + i];
    return left - header < body ? 0 : header + body;
}

bool OggLinksOpenSafely(const uint8_t* data, size_t size) {
    if (!data || size == 0) return true;
    const std::vector<Candidate> all = Candidates(data, size);
    const std::vector<const Candidate*> pages = Walk(all);
    // The streams that begin the file: the first pages, up to the first that does not begin
    // a stream.
    std::vector<uint32_t> opening;
    for (const Candidate* c : pages) {
        if (!c->first) break;
        opening.push_back(c->serial);
    }
    const bool oneLink = std::all_of(all.begin(), all.end(), [&](const Candidate& c) {
        return !c.page || std::find(opening.begin(), opening.end(), c.serial) != opening.end();
    });
    return oneLink || CleanChain(data, size, all, pages);
}
