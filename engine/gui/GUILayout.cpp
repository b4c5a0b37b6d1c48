// Contents: tree building and replay · solving (widths, heights) · GUILayout controls · groups,
// areas, scroll views, windows · GUILayoutUtility
#include "engine/gui/GUILayout.h"

#include "engine/core/Log.h"
#include "engine/gui/GUIState.h"
#include "engine/gui/GUIText.h"
#include "engine/platform/Screen.h"

#include <algorithm>
#include <cmath>

namespace engine {

using namespace gui_detail;

namespace gui_detail {
// Turns immediate-mode GUI calls into an automatic layout. In the Layout pass each call only adds
// a node to a tree; at the end of that pass the tree is solved, widths before heights because the
// height of wrapped text depends on its width. In later passes the same calls walk the finished
// tree in order and get their rectangles back, so code must make the same calls in every pass. The
// node list, the stack of open groups and a list of size options parallel to the nodes are shared
// by all steps. LayoutBeginPass must run before the calls and LayoutEndPass after them.
Rect QueueLayoutWindow(int id, const Rect& r, GUI::WindowFunction func, GUIContentRef title,
                       const GUIStyle& style);
}

namespace {

// ==== Tree building and replay ===================================================================

// Options that must survive a group's recomputation from its children.
struct Limits {
    // -1 means the option was not given. ReadOptions never stores a negative size, so the two
    // cannot be confused.
    float fixW = -1, fixH = -1, minW = -1, maxW = -1, minH = -1, maxH = -1;
    // Three states: -1 leaves the stretching set by the style, 0 turns it off, 1 turns it on.
    int stretchW = -1, stretchH = -1;
};
// Runs parallel to State::nodes: NewNode appends to both and LayoutBeginPass clears both, so a
// node's index also finds its options. Adding or removing in one list alone would give nodes the
// options of others.
std::vector<Limits>& limits() {
    static std::vector<Limits> l;
    return l;
}

// If an option is given twice, the later one wins. Negative and non-finite sizes become 0, so
// Width(-5) gives a fixed width of 0 rather than the -1 that means "not given".
Limits ReadOptions(GUILayoutOptions options) {
    Limits l;
    for (const GUILayoutOption& o : options) {
        const float v = std::isfinite(o.value) ? std::max(0.0f, o.value) : 0.0f;
        switch (o.type) {
        case GUILayoutOption::Type::FixedWidth:
            l.fixW = v;
            break;
        case GUILayoutOption::Type::FixedHeight:
            l.fixH = v;
            break;
        case GUILayoutOption::Type::MinWidth:
            l.minW = v;
            break;
        case GUILayoutOption::Type::MaxWidth:
            l.maxW = v;
            break;
        case GUILayoutOption::Type::MinHeight:
            l.minH = v;
            break;
        case GUILayoutOption::Type::MaxHeight:
            l.maxH = v;
            break;
        case GUILayoutOption::Type::StretchWidth:
            l.stretchW = o.value != 0;
            break;
        case GUILayoutOption::Type::StretchHeight:
            l.stretchH = o.value != 0;
            break;
        }
    }
    return l;
}

// One axis of a node's sizes, to be written, and of the options that limit them.
struct AxisFields {
    // These are references into the node, so assigning through them changes it directly. They must
    // not be kept across NewNode, which can move the nodes in memory.
    float &mn, &mx, &hard;
    bool &stretch, &fixed;
};
AxisFields FieldsOf(Node& n, bool horizontalAxis) {
    return horizontalAxis ? AxisFields{n.minW, n.maxW, n.hardMaxW, n.stretchW, n.fixedW}
                          : AxisFields{n.minH, n.maxH, n.hardMaxH, n.stretchH, n.fixedH};
}
struct AxisLimits {
    float fix, mn, mx;
    int stretch;
};
AxisLimits LimitsOf(const Limits& l, bool horizontalAxis) {
    return horizontalAxis ? AxisLimits{l.fixW, l.minW, l.maxW, l.stretchW}
                          : AxisLimits{l.fixH, l.minH, l.maxH, l.stretchH};
}

// The order sets the precedence: a maximum beats a minimum, and a fixed size beats both and also
// stops stretching. With sizes 50 to 100, a minimum of 120 gives 120 to 120, and a maximum of 80
// after it gives 80 to 80. It runs again after each measuring of a group, which overwrites the
// minimum and maximum.
void ApplyLimits(Node& n, const Limits& limits, bool horizontalAxis) {
    const AxisFields a = FieldsOf(n, horizontalAxis);
    const AxisLimits l = LimitsOf(limits, horizontalAxis);
    if (l.stretch >= 0) a.stretch = l.stretch != 0;
    if (l.mn >= 0) {
        a.mn = l.mn;
        a.mx = std::max(a.mx, l.mn);
    }
    if (l.mx >= 0) {
        a.mx = l.mx;
        a.mn = std::min(a.mn, l.mx);
        a.hard = l.mx;
    }
    if (l.fix >= 0) {
        a.mn = a.mx = a.hard = l.fix;
        a.stretch = false;
        a.fixed = true;
    }
}

// Appending may reallocate the node list, so a Node reference taken before this call is invalid
// after it. That is why the tree is linked by indexes and callers fetch their references
// afterwards.
int NewNode(NodeKind kind, const Limits& l = {}) {
    State& s = S();
    s.nodes.emplace_back();
    s.nodes.back().kind = kind;
    limits().push_back(l);
    return static_cast<int>(s.nodes.size()) - 1;
}

// Children form a singly linked list through next, and lastChild makes appending cheap. With a
// negative parent (an ignored group) the node stays unlinked, so the solver does not reach it.
void AddChild(int parent, int child) {
    State& s = S();
    if (parent < 0) return;
    Node& p = s.nodes[static_cast<size_t>(parent)];
    s.nodes[static_cast<size_t>(child)].parent = parent;
    if (p.lastChild < 0)
        p.firstChild = child;
    else
        s.nodes[static_cast<size_t>(p.lastChild)].next = child;
    p.lastChild = child;
}

// The group calls go to; opens the implicit screen-wide root on the first call outside any area.
int CurrentGroup() {
    State& s = S();
    if (!s.groupStack.empty()) return s.groupStack.back();
    if (s.passType == EventType::Layout) {
        // Converting two screen corners and subtracting them gives the screen's size in GUI units;
        // fabs keeps it positive even if the conversion mirrors an axis.
        const Vector2 a = PixelsToRoot({0, 0});
        const Vector2 b =
            PixelsToRoot({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
        s.topLevelRoot = BeginRoot(Rect(0, 0, std::fabs(b.x - a.x), std::fabs(b.y - a.y)));
    } else {
        // Outside the Layout pass BeginRoot takes the root recorded earlier and ignores the
        // rectangle, so an empty one will do.
        s.topLevelRoot = BeginRoot(Rect());
    }
    return s.groupStack.back();
}

// Replay: the next child of the current group, if it is of the kind the call expects.
int NextChild(NodeKind kind) {
    State& s = S();
    const int g = CurrentGroup();
    if (g < 0) return -1;
    Node& p = s.nodes[static_cast<size_t>(g)];
    // A cursor of -1 stands before the first child. It moves only when the kind matches, so an
    // unexpected extra call gets -1 without using up the child that a later call is waiting for.
    const int n = p.cursor < 0 ? p.firstChild : s.nodes[static_cast<size_t>(p.cursor)].next;
    if (n < 0 || s.nodes[static_cast<size_t>(n)].kind != kind) return -1;
    p.cursor = n;
    return n;
}

// Handed out while no real rectangle is known, which is the case during the whole Layout pass.
// Callers must not base decisions on its size.
const Rect kDummy(0, 0, 1, 1);

// Records an entry in the Layout pass and looks it up in the others, where proto and l are
// ignored. Callers can therefore pass empty ones then and save the measuring.
Rect EntryRect(Node proto, const Limits& l) {
    State& s = S();
    if (s.passType == EventType::Layout) {
        const int parent = CurrentGroup();
        ApplyLimits(proto, l, true);
        ApplyLimits(proto, l, false);
        // CalcHeight would wrap the text only to have the fixed height replace the result, so the
        // measuring is dropped here.
        if (proto.fixedH) proto.wraps = false;
        const int n = NewNode(NodeKind::Entry, l);
        // Copying proto overwrites the whole node, links and kind included. So the kind is set
        // again, and AddChild has to come after this line.
        s.nodes[static_cast<size_t>(n)] = proto;
        s.nodes[static_cast<size_t>(n)].kind = NodeKind::Entry;
        AddChild(parent, n);
        return kDummy;
    }
    const int n = NextChild(NodeKind::Entry);
    if (n < 0) return Rect(); // the layout changed inside this pass; the next Layout pass catches up
    return s.nodes[static_cast<size_t>(n)].rect;
}

// Describes a control by its natural size: minimum and maximum both start at what the style
// calculates for the content, and a fixed size in the style switches stretching off on that axis.
Node EntryFromStyle(GUIContentRef content, const GUIStyle& style) {
    Node n;
    const Vector2 size = style.CalcSize(content);
    n.minW = n.maxW = size.x;
    n.minH = n.maxH = size.y;
    n.stretchW = style.fixedWidth > 0 ? false : style.stretchWidth;
    n.stretchH = style.fixedHeight > 0 ? false : style.stretchHeight;
    n.margin = style.margin;
    const bool hasImg = content.hasImage() && style.imagePosition != ImagePosition::TextOnly;
    const bool hasText =
        style.imagePosition != ImagePosition::ImageOnly && (!content.text.empty() || !hasImg);
    // Text wraps only if its height is free to grow and there is visible text to break into lines.
    if (style.wordWrap && style.fixedHeight <= 0 && hasText && !content.text.empty()) {
        n.wraps = true;
        // The node keeps this pointer until CalcHeight measures the text in LayoutEndPass, so the
        // run has to stay alive for the rest of the Layout pass.
        n.wrap.run = &style.Run(content.text);
        n.wrap.padding = style.padding;
        if (hasImg) {
            const Vector2 img = content.imagePtr()->pointSize();
            n.wrap.imageW = img.x;
            n.wrap.imageH = img.y;
        }
        n.wrap.imagePosition = style.imagePosition;
        // Lets wrapped text become narrower than its single line. With 300 of text and a
        // horizontal padding of 12 the range is 52 to 300, so a column of 200 gives it 200 and
        // CalcHeight finds the height for that. Text already narrower than the limit keeps its
        // width.
        if (style.fixedWidth <= 0)
            n.minW = std::min(size.x, static_cast<float>(style.padding.horizontal()) + 40.0f);
    }
    return n;
}

// Deeper nesting than any screen needs is a mistake (a Begin without End in a loop); such groups
// are not laid out, which keeps the solver's recursion bounded.
constexpr size_t kMaxGroupDepth = 200;

// Pushes exactly one item on the group stack whatever happens, -1 if there is no node, so that the
// matching End call has something to pop. The id scope opened here is closed by EndLayoutGroup.
int BeginLayoutGroup(NodeKind kind, const GUIStyle& style, GUILayoutOptions options) {
    State& s = S();
    PushIdScope();
    if (s.groupStack.size() >= kMaxGroupDepth) {
        static bool told = false;
        if (!told)
            Log::Warning("GUI layout: groups nested deeper than 200, the inner ones are ignored (an End call "
                         "missing?)");
        told = true;
        // With -1 on top, nodes added inside stay unlinked in the Layout pass, and replayed calls
        // inside get empty rectangles.
        s.groupStack.push_back(-1);
        return -1;
    }
    if (s.passType == EventType::Layout) {
        const int parent = CurrentGroup();
        const int n = NewNode(kind, ReadOptions(options));
        Node& g = s.nodes[static_cast<size_t>(n)];
        g.margin = style.margin;
        g.padding = style.padding;
        // A group with a background or padding has an edge of its own and keeps its children's
        // margins inside. Other groups pass them outwards, see MeasureGroup.
        g.styled = style.normal.background != nullptr || style.padding != RectOffset();
        g.stretchW = style.fixedWidth > 0 ? false : style.stretchWidth;
        g.stretchH = style.fixedHeight > 0 ? false : style.stretchHeight;
        Limits& l = limits()[static_cast<size_t>(n)];
        // The style's fixed size is stored with the options, because MeasureGroup overwrites the
        // sizes in the node. An explicit option wins: a style width of 200 with Width(120) gives
        // 120.
        if (style.fixedWidth > 0 && l.fixW < 0) l.fixW = style.fixedWidth;
        if (style.fixedHeight > 0 && l.fixH < 0) l.fixH = style.fixedHeight;
        AddChild(parent, n);
        s.groupStack.push_back(n);
        return n;
    }
    const int n = NextChild(kind);
    s.groupStack.push_back(n);
    return n;
}

void EndLayoutGroup() {
    State& s = S();
    // The implicit root stays on the stack even if there are more End calls than Begin calls, so
    // later controls still have a group. LayoutBeginPass removes it.
    if (s.groupStack.size() > 1 || (s.groupStack.size() == 1 && s.groupStack.back() != s.topLevelRoot))
        s.groupStack.pop_back();
    PopIdScope();
}

// ==== Solving ====================================================================================

Node& N(int i) {
    // The reference holds until a node is added. Solving adds none, so the solver can keep such
    // references through its recursion.
    return S().nodes[static_cast<size_t>(i)];
}

bool IsRootLike(const Node& n) {
    return n.kind == NodeKind::Root || n.kind == NodeKind::ScrollView;
}
// Roots and scroll views stack their children downwards just like a vertical group.
bool IsVertical(const Node& n) {
    return n.kind == NodeKind::Vertical || IsRootLike(n);
}
// Roots and scroll views count as styled because their children's margins have no outer group to
// go to and must stay inside.
bool Styled(const Node& n) {
    return n.styled || IsRootLike(n);
}

// Main-axis margins of a child: before and after, in the group's direction.
float MBefore(const Node& c, bool vertical) {
    return static_cast<float>(vertical ? c.margin.top : c.margin.left);
}
float MAfter(const Node& c, bool vertical) {
    return static_cast<float>(vertical ? c.margin.bottom : c.margin.right);
}
// Margins of a child across the group's direction. The flag still names the direction of the
// group, so a vertical group gets left and right here.
float CBefore(const Node& c, bool vertical) {
    return static_cast<float>(vertical ? c.margin.left : c.margin.top);
}
float CAfter(const Node& c, bool vertical) {
    return static_cast<float>(vertical ? c.margin.right : c.margin.bottom);
}
float PBefore(const Node& g, bool horizontalAxis) {
    return static_cast<float>(horizontalAxis ? g.padding.left : g.padding.top);
}
float PAfter(const Node& g, bool horizontalAxis) {
    return static_cast<float>(horizontalAxis ? g.padding.right : g.padding.bottom);
}

// Sizes along one axis: min, max, stretch, hard max.
struct AxisSize {
    float mn, mx, hard;
    bool stretch;
};
AxisSize SizeOf(const Node& c, bool horizontalAxis) {
    return horizontalAxis ? AxisSize{c.minW, c.maxW, c.hardMaxW, c.stretchW}
                          : AxisSize{c.minH, c.maxH, c.hardMaxH, c.stretchH};
}

// Measures a group along an axis from its children; for a plain group, margins of the outer
// children become the group's own.
void MeasureGroup(int gi, bool horizontalAxis) {
    Node& g = N(gi);
    const bool mainAxis = IsVertical(g) != horizontalAxis; // the axis children follow each other on
    const bool vertical = IsVertical(g);
    const bool styled = Styled(g);
    float mn = 0, mx = 0;
    bool stretch = false;
    if (mainAxis) {
        int count = 0;
        float prevAfter = 0, first = 0, last = 0;
        for (int c = g.firstChild; c >= 0; c = N(c).next) {
            const Node& ch = N(c);
            const AxisSize a = SizeOf(ch, horizontalAxis);
            if (count == 0)
                first = MBefore(ch, vertical);
            else {
                // Neighbouring margins overlap instead of adding up: 4 after one child and 6
                // before the next leave a gap of 6.
                const float gap = std::max(prevAfter, MBefore(ch, vertical));
                mn += gap;
                mx += gap;
            }
            mn += a.mn;
            mx += a.mx;
            stretch = stretch || a.stretch;
            prevAfter = MAfter(ch, vertical);
            last = prevAfter;
            ++count;
        }
        if (styled) {
            // Padding and the outermost margin overlap in the same way, so the larger of the two
            // counts at each end.
            const float b = std::max(PBefore(g, horizontalAxis), first),
                        e = std::max(PAfter(g, horizontalAxis), last);
            mn += b + e;
            mx += b + e;
        } else if (count > 0) {
            if (vertical) {
                g.margin.top = static_cast<int>(first);
                g.margin.bottom = static_cast<int>(last);
            } else {
                g.margin.left = static_cast<int>(first);
                g.margin.right = static_cast<int>(last);
            }
        }
    } else {
        // Starts above any real margin so that the first child replaces it. A group without
        // children sets it to 0 below, or this huge value would end up in the margin.
        float minBefore = 1e9f, minAfter = 1e9f;
        if (!styled) {
            for (int c = g.firstChild; c >= 0; c = N(c).next) {
                minBefore = std::min(minBefore, CBefore(N(c), vertical));
                minAfter = std::min(minAfter, CAfter(N(c), vertical));
            }
            if (g.firstChild < 0) minBefore = minAfter = 0;
        }
        for (int c = g.firstChild; c >= 0; c = N(c).next) {
            const Node& ch = N(c);
            const AxisSize a = SizeOf(ch, horizontalAxis);
            // An unstyled group takes the smallest margin as its own and each child keeps only the
            // excess. Margins of 4 and 10 give the group 4 and the children offsets of 0 and 6;
            // LayoutChildren repeats this sum when placing them.
            const float b = styled ? std::max(PBefore(g, horizontalAxis), CBefore(ch, vertical))
                                   : CBefore(ch, vertical) - minBefore;
            const float e = styled ? std::max(PAfter(g, horizontalAxis), CAfter(ch, vertical))
                                   : CAfter(ch, vertical) - minAfter;
            mn = std::max(mn, a.mn + b + e);
            mx = std::max(mx, a.mx + b + e);
            stretch = stretch || a.stretch;
        }
        // Without children the loop above never ran, so the size is the padding alone.
        if (styled && g.firstChild < 0) mn = mx = PBefore(g, horizontalAxis) + PAfter(g, horizontalAxis);
        if (!styled) {
            if (vertical) {
                g.margin.left = static_cast<int>(minBefore);
                g.margin.right = static_cast<int>(minAfter);
            } else {
                g.margin.top = static_cast<int>(minBefore);
                g.margin.bottom = static_cast<int>(minAfter);
            }
        }
    }
    (void)stretch;
    if (horizontalAxis) {
        g.minW = mn;
        g.maxW = std::max(mn, mx);
    } else {
        g.minH = mn;
        g.maxH = std::max(mn, mx);
    }
}

// Sizes children along the main axis: minimum first, then towards their preferred size, then the
// rest to the children that stretch.
void Distribute(int gi, bool horizontalAxis, float available, std::vector<float>& out) {
    out.clear();
    float sumMin = 0, sumMax = 0;
    int stretchers = 0;
    for (int c = N(gi).firstChild; c >= 0; c = N(c).next) {
        const AxisSize a = SizeOf(N(c), horizontalAxis);
        sumMin += a.mn;
        sumMax += std::max(a.mn, a.mx);
        if (a.stretch) ++stretchers;
    }
    float t = 1, extra = 0;
    // With too little space the children keep their minimum and run over the edge. Reaching the
    // next test means available is above sumMin, so the division there cannot be by zero.
    if (available <= sumMin)
        t = 0;
    else if (available < sumMax)
        t = (available - sumMin) / (sumMax - sumMin);
    else
        extra = available - sumMax;
    // Stretching children share what is left; a child that reaches its hard maximum gives back.
    for (int c = N(gi).firstChild; c >= 0; c = N(c).next) {
        const AxisSize a = SizeOf(N(c), horizontalAxis);
        const float mx = std::max(a.mn, a.mx);
        // Each child moves the same fraction t from its minimum to its preferred size. Ranges of
        // 40 to 100 and 60 to 100 with 150 available give t = 0.5, so the sizes are 70 and 80.
        float v = a.mn + (mx - a.mn) * t;
        // Space beyond the preferred sizes is split equally: with 100 left, two stretching
        // children are each offered 50 more.
        if (a.stretch && stretchers > 0)
            v = std::min(v + extra / static_cast<float>(stretchers), std::max(a.hard, a.mn));
        out.push_back(v);
    }
}

// Scratch arrays for Distribute, one per nesting depth, kept between passes.
struct SizeBuffer {
    // LayoutChildren still reads its sizes while it recurses into its children, so each level
    // needs an array of its own. Buffers must be released in reverse order of creation, which
    // holds for local variables.
    SizeBuffer() : v(Pool()[Depth()++]) { v.clear(); }
    ~SizeBuffer() { --Depth(); }
    // The destructor of a copy would lower the depth a second time and let two levels share one
    // array.
    SizeBuffer(const SizeBuffer&) = delete;
    SizeBuffer& operator=(const SizeBuffer&) = delete;
    static std::vector<std::vector<float>>& Pool() {
        // The outer vector keeps this size, so the references held in v stay valid. LayoutChildren
        // must check the depth first, as the constructor does not.
        static std::vector<std::vector<float>> p(256);
        return p;
    }
    static size_t& Depth() {
        static size_t d = 0;
        return d;
    }
    std::vector<float>& v;
};

void CalcWidth(int i);
void CalcHeight(int i);
void SetHorizontal(int i, float x, float w);
void SetVertical(int i, float y, float h);
// Links the recursion for both axes: LayoutChildren calls this for each child, and SetHorizontal
// or SetVertical calls LayoutChildren again for that child's own children.
void SetAlong(int i, bool horizontalAxis, float pos, float size) {
    if (horizontalAxis)
        SetHorizontal(i, pos, size);
    else
        SetVertical(i, pos, size);
}

// Works from the leaves up, since MeasureGroup reads the finished widths of the children. Entries
// got theirs when they were recorded, and a root is not measured because its rectangle is given.
void CalcWidth(int i) {
    for (int c = N(i).firstChild; c >= 0; c = N(c).next)
        CalcWidth(c);
    Node& n = N(i);
    const Limits& l = limits()[static_cast<size_t>(i)];
    switch (n.kind) {
    case NodeKind::Vertical:
    case NodeKind::Horizontal:
    case NodeKind::Root:
        if (n.kind != NodeKind::Root) {
            MeasureGroup(i, true);
            ApplyLimits(n, l, true);
        }
        break;
    case NodeKind::ScrollView: {
        MeasureGroup(i, true);
        // The content's minimum must be saved before the view's own is set to 0. Content of 300 to
        // 400 with a bar of 15 gives a view of 0 to 415, while SetHorizontal still keeps the
        // content at least 300 wide.
        n.contentMinW = n.minW;
        n.maxW = n.maxW + n.barW;
        n.minW = 0;
        ApplyLimits(n, l, true);
        break;
    }
    default:
        break;
    }
}

// Places the children of group i along one axis inside [pos, pos + size): across the group's direction
// each child takes what it can of the whole; along it, the children share it after their gaps.
void LayoutChildren(int i, bool horizontalAxis, float pos, float size) {
    const Node& n = N(i);
    const bool styled = Styled(n);
    const bool vertical = !horizontalAxis; // for the margins along this axis
    // True when the axis runs across the group's direction, where each child is placed
    // independently of the others.
    if (IsVertical(n) == horizontalAxis) {
        for (int c = n.firstChild; c >= 0; c = N(c).next) {
            const Node& ch = N(c);
            // An unstyled group already gave its own margin to its parent, which has left that
            // space free. Only the child's excess over it is added here.
            const float b = styled ? std::max(PBefore(n, horizontalAxis), MBefore(ch, vertical))
                                   : MBefore(ch, vertical) - MBefore(N(i), vertical);
            const float e = styled ? std::max(PAfter(n, horizontalAxis), MAfter(ch, vertical))
                                   : MAfter(ch, vertical) - MAfter(N(i), vertical);
            const float avail = size - b - e;
            const AxisSize a = SizeOf(ch, horizontalAxis);
            // A child with 200 available and a range of 50 to 120 gets 120, or 200 if it stretches
            // and its hard maximum allows it. The inner max keeps the upper bound from falling
            // below the lower, which std::clamp requires.
            const float cs = a.stretch ? std::clamp(avail, a.mn, std::max(a.mn, a.hard))
                                       : std::clamp(avail, a.mn, std::max(a.mn, a.mx));
            SetAlong(c, horizontalAxis, pos + b, cs);
        }
        return;
    }
    // Gaps follow the same rule as in MeasureGroup. If the two differed, the children would no
    // longer fit the size measured for the group.
    float gaps = 0, first = 0, last = 0, prevAfter = 0;
    int count = 0;
    for (int c = n.firstChild; c >= 0; c = N(c).next) {
        if (count == 0)
            first = MBefore(N(c), vertical);
        else
            gaps += std::max(prevAfter, MBefore(N(c), vertical));
        prevAfter = MAfter(N(c), vertical);
        last = prevAfter;
        ++count;
    }
    // Stays 0 for an unstyled group, whose outermost margins have become its own and lie outside
    // this range.
    float b = 0, e = 0;
    if (styled) {
        b = std::max(PBefore(n, horizontalAxis), first);
        e = std::max(PAfter(n, horizontalAxis), last);
    }
    if (SizeBuffer::Depth() >= SizeBuffer::Pool().size()) return; // nested absurdly deep: leave as is
    SizeBuffer buf;
    std::vector<float>& sizes = buf.v;
    Distribute(i, horizontalAxis, size - b - e - gaps, sizes);
    float cursor = pos + b;
    size_t k = 0;
    prevAfter = 0;
    // Distribute pushed one size per child in list order, so k has to advance together with c.
    for (int c = N(i).firstChild; c >= 0; c = N(c).next, ++k) {
        if (k > 0) cursor += std::max(prevAfter, MBefore(N(c), vertical));
        SetAlong(c, horizontalAxis, cursor, sizes[k]);
        cursor += sizes[k];
        prevAfter = MAfter(N(c), vertical);
    }
}

// Writes the final x and width and passes them down. Coordinates are relative to the root or to
// the nearest enclosing scroll view, whose children start again at 0.
void SetHorizontal(int i, float x, float w) {
    Node& n = N(i);
    n.rect.x = x;
    n.rect.width = w;
    if (n.kind == NodeKind::ScrollView) {
        const float cw = std::max(w - (n.needV ? n.barW : 0), 0.0f);
        // Content narrower than the view is widened to fill it, wider content keeps its minimum
        // and scrolls. In a view of 200 with a bar of 15, a minimum of 100 gives 185 and a minimum
        // of 300 gives 300.
        n.content.x = std::max(cw, n.contentMinW);
        LayoutChildren(i, true, 0, n.content.x);
        return;
    }
    if (n.kind == NodeKind::Root) {
        LayoutChildren(i, true, n.rect.x, n.rect.width);
        return;
    }
    if (n.kind == NodeKind::Vertical || n.kind == NodeKind::Horizontal) LayoutChildren(i, true, x, w);
}

// May only run after SetHorizontal, because wrapped entries are measured at the width stored in
// their rectangle.
void CalcHeight(int i) {
    for (int c = N(i).firstChild; c >= 0; c = N(c).next)
        CalcHeight(c);
    Node& n = N(i);
    const Limits& l = limits()[static_cast<size_t>(i)];
    switch (n.kind) {
    case NodeKind::Entry:
        if (n.wraps) {
            n.minH = n.maxH = WrappedHeight(n.wrap, n.rect.width);
            // The line above replaced both heights, so limits such as MaxHeight have to be applied
            // again.
            ApplyLimits(n, l, false);
        }
        break;
    case NodeKind::Vertical:
    case NodeKind::Horizontal:
        MeasureGroup(i, false);
        ApplyLimits(n, l, false);
        break;
    case NodeKind::ScrollView:
        MeasureGroup(i, false);
        // The full content height is saved before the options limit the view: with content of 500
        // and Height(200) the view becomes 200 high and the content stays 500.
        n.content.y = n.maxH;
        n.minH = 0;
        n.maxH = n.content.y + (n.needH ? n.barH : 0);
        ApplyLimits(n, l, false);
        break;
    default:
        break;
    }
}

// Natural height of a scroll view's content at its current width.
float ContentHeight(int i) {
    // Measures the children and the group directly instead of calling CalcHeight on the view,
    // which would apply the view's own height options to the result.
    for (int c = N(i).firstChild; c >= 0; c = N(c).next)
        CalcHeight(c);
    MeasureGroup(i, false);
    return N(i).maxH;
}

void SetVertical(int i, float y, float h) {
    Node& n = N(i);
    n.rect.y = y;
    n.rect.height = h;
    switch (n.kind) {
    case NodeKind::Root:
        LayoutChildren(i, false, n.rect.y, n.rect.height);
        break;
    case NodeKind::Vertical:
    case NodeKind::Horizontal:
        LayoutChildren(i, false, y, h);
        break;
    case NodeKind::ScrollView: {
        // The vertical bar is needed when the content is taller than the view; it narrows the
        // content, which may wrap into more lines.
        float contentH = n.content.y;
        // If needV is already set, SetHorizontal has left room for the bar, and the widths need no
        // second round.
        if (!n.needV && contentH > h - (n.needH ? n.barH : 0)) {
            // Must be set before SetHorizontal, which reads it to take the bar's width off the
            // content. The heights are then measured again at the new widths.
            N(i).needV = true;
            SetHorizontal(i, N(i).rect.x, N(i).rect.width);
            contentH = ContentHeight(i);
        }
        Node& m = N(i);
        m.rect.y = y;
        m.rect.height = h;
        m.content.y = contentH;
        LayoutChildren(i, false, 0, contentH);
        break;
    }
    default:
        break;
    }
}

} // namespace

// ==== Pass hooks =================================================================================

namespace gui_detail {

// Starts a new tree for a Layout pass. Any other pass keeps the solved tree and only rewinds the
// cursors, so several passes can replay the same layout.
void LayoutBeginPass() {
    State& s = S();
    s.groupStack.clear();
    s.rootCursor = 0;
    s.topLevelRoot = -1;
    if (s.passType == EventType::Layout) {
        s.nodes.clear();
        s.roots.clear();
        limits().clear();
    } else {
        for (Node& n : s.nodes)
            n.cursor = -1;
    }
}

void LayoutEndPass() {
    State& s = S();
    if (s.passType != EventType::Layout) return;
    for (int r : s.roots) {
        Node& root = N(r);
        const Rect area = root.rect;
        // Each step needs the one before: CalcWidth collects width ranges from the leaves up,
        // SetHorizontal turns them into positions from the root down, CalcHeight wraps text at
        // those widths, and SetVertical places everything by the resulting heights.
        CalcWidth(r);
        SetHorizontal(r, area.x, area.width);
        CalcHeight(r);
        SetVertical(r, area.y, area.height);
        N(r).rect = area;
    }
}

// Opens a separate tree, not linked to the group that is current. In a replay, roots are matched
// by their order alone, so areas must open in the same order as in the Layout pass; one too many
// gets -1, which is pushed too so that EndRoot stays paired.
int BeginRoot(const Rect& rect) {
    State& s = S();
    if (s.passType == EventType::Layout) {
        const int n = NewNode(NodeKind::Root);
        N(n).rect = rect;
        N(n).styled = true;
        s.roots.push_back(n);
        s.groupStack.push_back(n);
        return n;
    }
    const int n = s.rootCursor < s.roots.size() ? s.roots[s.rootCursor++] : -1;
    s.groupStack.push_back(n);
    return n;
}

// Pops whatever is on top, so groups opened inside the root have to be closed first; EndArea does
// that.
void EndRoot() {
    State& s = S();
    if (!s.groupStack.empty()) s.groupStack.pop_back();
}

} // namespace gui_detail

// ==== GUILayout ==================================================================================

namespace GUILayout {

GUILayoutOption Width(float w) {
    return {GUILayoutOption::Type::FixedWidth, w};
}
GUILayoutOption Height(float h) {
    return {GUILayoutOption::Type::FixedHeight, h};
}
GUILayoutOption MinWidth(float w) {
    return {GUILayoutOption::Type::MinWidth, w};
}
GUILayoutOption MaxWidth(float w) {
    return {GUILayoutOption::Type::MaxWidth, w};
}
GUILayoutOption MinHeight(float h) {
    return {GUILayoutOption::Type::MinHeight, h};
}
GUILayoutOption MaxHeight(float h) {
    return {GUILayoutOption::Type::MaxHeight, h};
}
// ExpandWidth(false) is not the same as leaving the option out: it turns off stretching that the
// style asks for.
GUILayoutOption ExpandWidth(bool e) {
    return {GUILayoutOption::Type::StretchWidth, e ? 1.0f : 0.0f};
}
GUILayoutOption ExpandHeight(bool e) {
    return {GUILayoutOption::Type::StretchHeight, e ? 1.0f : 0.0f};
}

void Label(GUIContentRef c, GUILayoutOptions o) {
    Label(c, GUI::CurrentSkin().label, o);
}
// The control calls below share this pattern: GetRect records or replays the entry, then the GUI
// function works in that rectangle. GetRect has to run exactly once per call in each pass, since
// it moves the cursor to the next child.
void Label(GUIContentRef c, const GUIStyle& s, GUILayoutOptions o) {
    GUI::Label(GUILayoutUtility::GetRect(c, s, o), c, s);
}
void Box(GUIContentRef c, GUILayoutOptions o) {
    Box(c, GUI::CurrentSkin().box, o);
}
void Box(GUIContentRef c, const GUIStyle& s, GUILayoutOptions o) {
    GUI::Box(GUILayoutUtility::GetRect(c, s, o), c, s);
}
bool Button(GUIContentRef c, GUILayoutOptions o) {
    return Button(c, GUI::CurrentSkin().button, o);
}
bool Button(GUIContentRef c, const GUIStyle& s, GUILayoutOptions o) {
    return GUI::Button(GUILayoutUtility::GetRect(c, s, o), c, s);
}
bool RepeatButton(GUIContentRef c, GUILayoutOptions o) {
    return RepeatButton(c, GUI::CurrentSkin().button, o);
}
bool RepeatButton(GUIContentRef c, const GUIStyle& s, GUILayoutOptions o) {
    return GUI::RepeatButton(GUILayoutUtility::GetRect(c, s, o), c, s);
}
bool Toggle(bool v, GUIContentRef c, GUILayoutOptions o) {
    return Toggle(v, c, GUI::CurrentSkin().toggle, o);
}
bool Toggle(bool v, GUIContentRef c, const GUIStyle& s, GUILayoutOptions o) {
    return GUI::Toggle(GUILayoutUtility::GetRect(c, s, o), v, c, s);
}

int Toolbar(int sel, std::span<const GUIContent> contents, GUILayoutOptions o) {
    return Toolbar(sel, contents, GUI::CurrentSkin().button, o);
}
int Toolbar(int sel, std::span<const GUIContent> contents, const GUIStyle& s, GUILayoutOptions o) {
    // As wide as its widest item times the count, as tall as its tallest item.
    Node proto;
    float w = 0, h = 0;
    for (const GUIContent& c : contents) {
        const Vector2 sz = s.CalcSize(c);
        w = std::max(w, sz.x);
        h = std::max(h, sz.y);
    }
    // Items 50, 80 and 60 wide ask for 3 * 80 = 240. No items give a width of 0.
    proto.minW = proto.maxW = w * static_cast<float>(contents.size());
    proto.minH = proto.maxH = h;
    proto.stretchW = s.stretchWidth;
    proto.margin = s.margin;
    const Rect r =
        S().passType == EventType::Layout ? EntryRect(proto, ReadOptions(o)) : EntryRect(proto, {});
    return GUI::Toolbar(r, sel, contents, s);
}

bool TextField(std::string& text, int maxLength, GUILayoutOptions o) {
    return TextField(text, maxLength, GUI::CurrentSkin().textField, o);
}
namespace {
// A field is as wide as its text would like, but never insists on it: long texts scroll inside.
Rect FieldRect(std::string_view text, const GUIStyle& s, GUILayoutOptions o) {
    if (S().passType != EventType::Layout) return EntryRect(Node{}, {});
    Node n = EntryFromStyle(text, s);
    // Even if the style wraps words, the field keeps the height measured here and does not grow
    // with its text.
    n.wraps = false;
    // EntryFromStyle lowers the minimum only for wrapping text; a field needs it in any case, or a
    // long text would push its neighbours aside.
    if (s.fixedWidth <= 0) n.minW = std::min(n.minW, static_cast<float>(s.padding.horizontal()) + 40.0f);
    return EntryRect(n, ReadOptions(o));
}
} // namespace

bool TextField(std::string& text, int maxLength, const GUIStyle& s, GUILayoutOptions o) {
    return GUI::TextField(FieldRect(text, s, o), text, maxLength, s);
}
bool PasswordField(std::string& pw, char32_t mask, int maxLength, GUILayoutOptions o) {
    return PasswordField(pw, mask, maxLength, GUI::CurrentSkin().textField, o);
}
bool PasswordField(std::string& pw, char32_t mask, int maxLength, const GUIStyle& s, GUILayoutOptions o) {
    // Measured with an empty text, so the field's size does not depend on the password's length.
    const Rect r = FieldRect("", s, o);
    return GUI::PasswordField(r, pw, mask, maxLength, s);
}

float HorizontalSlider(float value, float left, float right, GUILayoutOptions o) {
    GUISkin& sk = GUI::CurrentSkin();
    const Rect r = GUILayoutUtility::GetRect(GUIContentRef{}, sk.horizontalSlider, o);
    return GUI::HorizontalSlider(r, value, left, right, sk.horizontalSlider, sk.horizontalSliderThumb);
}

void Space(float pixels) {
    State& s = S();
    // A NaN or infinite size would spread through the sums in MeasureGroup to the whole group.
    if (!std::isfinite(pixels)) pixels = 0;
    if (s.passType == EventType::Layout) {
        const int parent = CurrentGroup();
        const int n = NewNode(NodeKind::Space);
        Node& node = N(n);
        // The space is a width only in a horizontal group; the other kinds stack downwards, so
        // there it is a height.
        if (parent >= 0 && N(parent).kind == NodeKind::Horizontal)
            node.minW = node.maxW = pixels;
        else
            node.minH = node.maxH = pixels;
        AddChild(parent, n);
        return;
    }
    // Moves the cursor past the space. Otherwise the next control would meet a Space node where it
    // expects an entry and get an empty rectangle.
    NextChild(NodeKind::Space);
}

// Has no size of its own but takes a share of what Distribute has left over. Placed between two
// buttons in a row, it pushes them to the two ends.
void FlexibleSpace() {
    State& s = S();
    if (s.passType == EventType::Layout) {
        const int parent = CurrentGroup();
        const int n = NewNode(NodeKind::Flexible);
        Node& node = N(n);
        if (parent >= 0 && N(parent).kind == NodeKind::Horizontal)
            node.stretchW = true;
        else
            node.stretchH = true;
        AddChild(parent, n);
        return;
    }
    NextChild(NodeKind::Flexible);
}

namespace {
// Runs when the group opens, so the background lies under the children drawn later. The size is
// already known because it comes from the last Layout pass.
void DrawGroupBackground(int n, GUIContentRef content, const GUIStyle& style) {
    if (n >= 0 && IsRepaint() && !style.isNone()) style.Draw(N(n).rect, content, false, false, false, false);
}
} // namespace

void BeginVertical(GUILayoutOptions o) {
    BeginVertical(GUIContentRef{}, GUIStyle::none(), o);
}
void BeginVertical(const GUIStyle& s, GUILayoutOptions o) {
    BeginVertical(GUIContentRef{}, s, o);
}
void BeginVertical(GUIContentRef c, const GUIStyle& s, GUILayoutOptions o) {
    DrawGroupBackground(BeginLayoutGroup(NodeKind::Vertical, s, o), c, s);
}
void EndVertical() {
    EndLayoutGroup();
}
void BeginHorizontal(GUILayoutOptions o) {
    BeginHorizontal(GUIContentRef{}, GUIStyle::none(), o);
}
void BeginHorizontal(const GUIStyle& s, GUILayoutOptions o) {
    BeginHorizontal(GUIContentRef{}, s, o);
}
void BeginHorizontal(GUIContentRef c, const GUIStyle& s, GUILayoutOptions o) {
    DrawGroupBackground(BeginLayoutGroup(NodeKind::Horizontal, s, o), c, s);
}
void EndHorizontal() {
    EndLayoutGroup();
}

void BeginArea(const Rect& r) {
    BeginArea(r, GUIContentRef{}, GUIStyle::none());
}
void BeginArea(const Rect& r, GUIContentRef c, const GUIStyle& s) {
    // Coordinates inside are relative to this GUI group, which is why the root below starts at 0,
    // 0 and not at the area's position.
    GUI::BeginGroup(r, c, s);
    const int n = BeginRoot(Rect(0, 0, r.width, r.height));
    // The padding is needed only for solving, which happens at the end of the Layout pass.
    if (n >= 0 && S().passType == EventType::Layout) N(n).padding = s.padding;
}
void EndArea() {
    // The loop tests for a negative index before calling N, because -1 marks a group that has no
    // node.
    State& s = S();
    // Close groups left open inside the area, so one screen's mistake does not shift the next.
    while (s.groupStack.size() > 1 && s.groupStack.back() >= 0 &&
           N(s.groupStack.back()).kind != NodeKind::Root)
        s.groupStack.pop_back();
    EndRoot();
    GUI::EndGroup();
}

Vector2 BeginScrollView(Vector2 pos, GUILayoutOptions o) {
    return BeginScrollView(pos, false, false, o);
}
Vector2 BeginScrollView(Vector2 pos, bool alwaysH, bool alwaysV, GUILayoutOptions o) {
    State& s = S();
    GUISkin& sk = GUI::CurrentSkin();
    if (s.passType == EventType::Layout) {
        const int n = BeginLayoutGroup(NodeKind::ScrollView, GUIStyle::none(), o);
        if (n < 0) {
            // The dummy view is opened although nothing is known yet, because EndScrollView closes
            // one in every pass.
            GUI::BeginScrollView(Rect(0, 0, 1, 1), pos, Rect(0, 0, 1, 1));
            return pos;
        }
        Node& node = N(n);
        node.barW = std::max(0.0f, sk.verticalScrollbar.fixedWidth);
        node.barH = std::max(0.0f, sk.horizontalScrollbar.fixedHeight);
        // These are only defaults: CalcWidth and CalcHeight apply the options later, so Width(200)
        // or ExpandHeight(false) still overrides them.
        node.stretchW = node.stretchH = true;
        // A bar that is always shown takes its space from the start, so SetVertical does not have
        // to lay out the content twice.
        node.needV = alwaysV;
        node.needH = alwaysH;
        GUI::BeginScrollView(Rect(0, 0, 1, 1), pos, Rect(0, 0, 1, 1));
        return pos;
    }
    const int n = BeginLayoutGroup(NodeKind::ScrollView, GUIStyle::none(), o);
    const Rect r = n >= 0 ? N(n).rect : Rect();
    // The content size found by the solver becomes the scrollable range, starting at 0, 0 like the
    // children's coordinates. Without a matching node both view and content are empty.
    const Vector2 content = n >= 0 ? N(n).content : Vector2(0, 0);
    return GUI::BeginScrollView(r, pos, Rect(0, 0, content.x, content.y), alwaysH, alwaysV);
}
void EndScrollView() {
    // Closed in the reverse order of BeginScrollView, which opens the layout group first and the
    // view inside it.
    GUI::EndScrollView();
    EndLayoutGroup();
}

Rect Window(int id, const Rect& r, GUI::WindowFunction f, GUIContentRef title, GUILayoutOptions o) {
    return Window(id, r, std::move(f), title, GUI::CurrentSkin().window, o);
}
Rect Window(int id, const Rect& r, GUI::WindowFunction f, GUIContentRef title, const GUIStyle& style,
            GUILayoutOptions) {
    return QueueLayoutWindow(id, r, std::move(f), title, style);
}

} // namespace GUILayout

// ==== GUILayoutUtility ===========================================================================

namespace GUILayoutUtility {

Rect GetRect(GUIContentRef content, const GUIStyle& style, GUILayoutOptions options) {
    if (S().passType == EventType::Layout)
        return EntryRect(EntryFromStyle(content, style), ReadOptions(options));
    // The node's content is ignored in a replay, so measuring the text is skipped here.
    return EntryRect(Node{}, {});
}

Rect GetRect(float width, float height, GUILayoutOptions options) {
    return GetRect(width, height, GUIStyle::none(), options);
}

Rect GetRect(float width, float height, const GUIStyle& style, GUILayoutOptions options) {
    if (S().passType != EventType::Layout) return EntryRect(Node{}, {});
    Node n;
    n.minW = n.maxW = std::max(0.0f, width);
    n.minH = n.maxH = std::max(0.0f, height);
    // The comparison is by address: a caller that passes no style gets a rectangle that keeps its
    // width, whatever none() says about stretching. Passing a copy of none() would not be
    // recognised.
    n.stretchW = style.stretchWidth && &style != &GUIStyle::none();
    n.margin = style.margin;
    return EntryRect(n, ReadOptions(options));
}

// Reads the cursor of the current group, so right after EndVertical it gives the rectangle of that
// whole group. Directly after a Begin call no child has been replayed yet and the dummy is
// returned.
Rect GetLastRect() {
    State& s = S();
    if (s.passType == EventType::Layout) return kDummy;
    if (s.groupStack.empty() || s.groupStack.back() < 0) return kDummy;
    const Node& g = N(s.groupStack.back());
    if (g.cursor < 0) return kDummy;
    return N(g.cursor).rect;
}

} // namespace GUILayoutUtility

} // namespace engine
