"""The page loop of the ReportLab peers: flowables laid out one after the
other on pages of width x height points, each split across pages where it
does not fit (one that fits no page takes a page of its own). Answers the
number of pages."""
import collections


def lay_out(flowables, width, height):
    queue = collections.deque(flowables)
    pages, room = 1, height
    while queue:
        flowable = queue.popleft()
        _, needed = flowable.wrap(width, room)
        if needed <= room:
            room -= needed
            continue
        parts = flowable.split(width, room)
        if len(parts) > 1:
            parts[0].wrap(width, room)
            queue.extendleft(reversed(parts[1:]))
        elif room < height:
            queue.appendleft(flowable)
        pages, room = pages + 1, height
    return pages
