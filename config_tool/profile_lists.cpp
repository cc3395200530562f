// The address lists of the settings.
#include "config_tool/profile_lists.h"

#include <cstdlib>
#include <cstring>

// Replaces heap arrays together with their counts. The old block is freed first and a count is
// stored only once the new block exists, so a failed allocation leaves null and 0. The blocks come
// from malloc and calloc, so they must be released with free.
void SetAddressFilters(tag_KLDIPFILTER** list, uint16_t* count, const std::vector<tag_KLDIPFILTER>& entries) {
    free(*list);
    *list = nullptr;
    *count = 0;
    if (entries.empty()) return;
    *list = static_cast<tag_KLDIPFILTER*>(malloc(entries.size() * sizeof(tag_KLDIPFILTER)));
    if (!*list) return;
    memcpy(*list, entries.data(), entries.size() * sizeof(tag_KLDIPFILTER));
    *count = uint16_t(entries.size());
}

void SetMissionRecords(CGameProfile* profile, uint8_t count) {
    // Earlier results are not carried over, even when the count stays the same.
    free(profile->MissionRecords);
    profile->MissionRecords = nullptr;
    profile->ClearedMissionCount = 0;
    if (count == 0) return;
    profile->MissionRecords = static_cast<tag_KLDMISSIONRECORD*>(calloc(count, sizeof(tag_KLDMISSIONRECORD)));
    if (profile->MissionRecords) profile->ClearedMissionCount = count;
}
