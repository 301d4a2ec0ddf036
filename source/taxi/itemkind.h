#pragma once

// The kind of an item of the 2D plan, held in QGraphicsItem::data(1); data(2) holds its id.
enum ItemKind { KindNone = 0, KindNode = 1, KindEdge = 2, KindApron = 3, KindSign = 4, KindRunway = 8 };
