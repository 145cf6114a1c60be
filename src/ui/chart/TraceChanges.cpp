#include "ui/chart/TraceChanges.h"

#include "sweep/TraceStore.h"

#include <algorithm>

namespace QV {

TraceMark TraceMark::Of(const TraceStore &store)
{
    TraceMark m;
    m.revision = store.revision();
    m.storageRevision = store.storageRevision();
    m.size = store.size();
    // Past the last point the index only says that the sweep is complete.
    m.fill = std::clamp(store.measurement, 0, m.size);
    return m;
}

TraceChange ChangeBetween(const TraceMark &drawn, const TraceMark &now)
{
    if (now.size != drawn.size || now.storageRevision != drawn.storageRevision ||
        now.revision < drawn.revision)
        return {TraceChange::Kind::Everything, 0, now.size};
    const std::uint64_t steps = now.revision - drawn.revision;
    if (steps == 0)
        return {};
    if (now.fill >= drawn.fill && steps == static_cast<std::uint64_t>(now.fill - drawn.fill))
        return {TraceChange::Kind::Points, drawn.fill, now.fill};
    // A new sweep over a complete one: readings from index 0 on.
    if (drawn.fill == drawn.size && steps == static_cast<std::uint64_t>(now.fill))
        return {TraceChange::Kind::Points, 0, now.fill};
    return {TraceChange::Kind::Everything, 0, now.size};
}

} // namespace QV
