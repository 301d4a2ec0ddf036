#pragma once

// What a click in the 2D plan inserts.
enum InsertMode { InsertNone = 0, InsertTaxi = 1, InsertApron = 2, InsertBorder = 3, InsertSign = 4 };
