#pragma once

#include <QString>
#include <QStringList>

// One column of one table of the simulator's databases, as the simulator defines it.
struct FieldDesc
{
    QString code;  // the column name used in SQL
    char type;     // 'I' integer, 'C' text, 'D' double, 'F' float, 'B' blob
    int width;     // characters of a 'C' column, otherwise 0
    QString label; // English description
    int index;     // position in the table, from 0
};

extern const QStringList tableNames;

extern const FieldDesc fieldsAPT[50];
extern const FieldDesc fieldsRWY[71];
extern const FieldDesc fieldsNAV[17];
extern const FieldDesc fieldsCOM[12];
extern const FieldDesc fieldsILS[14];
extern const FieldDesc fieldsWPT[16];
extern const FieldDesc fieldsSIDSTAR[11];
extern const FieldDesc fieldsBDRY[21];
extern const FieldDesc fieldsATSROUTE[26];
extern const FieldDesc fieldsCTY[2];
extern const FieldDesc fieldsState[4];
extern const FieldDesc fieldsLight[8];
extern const FieldDesc fieldsMOD[13];
extern const FieldDesc fieldsTEXTURE[4];
extern const FieldDesc fieldsPave[5];

// The dictionary's tables with the database kind that holds each ("" for State, which lives in no
// database), in the order of the arrays above.
struct FieldTable
{
    const char* table;
    const char* database;
    const FieldDesc* fields;
    int count;
};

extern const FieldTable fieldTables[15];
