#pragma once

#include <QString>

class TKxClientDataSet;

// The client data set's XML data packet, the storage form of layout
// definitions and other saved tables:
//   <DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="NOME"
//   fieldtype="string" WIDTH="20"/>...</FIELDS><PARAMS/></METADATA>
//   <ROWDATA><ROW NOME="..."/>...</ROWDATA></DATAPACKET>
// A missing ROW attribute is a null. Values are machine text: dates yyyymmdd,
// timestamps yyyymmddThh:nn:ssfff, numbers with a dot, booleans TRUE/FALSE.
// Memos are bin.hex with SUBTYPE="Text"; other blobs travel in base64.
class TKxDataPacket {
public:
    // Replaces the data set's fields and rows with the packet's (an in-memory
    // table, no pending changes). Throws EKxError on a malformed packet, a
    // field type it does not know, or a value that does not fit its field.
    static void LoadFromText(TKxClientDataSet* dataSet, const QString& text);
    static void LoadFromFile(TKxClientDataSet* dataSet, const QString& fileName);

    // The data set's fields and visible rows as a packet; the current row stays.
    static QString SaveToText(TKxClientDataSet* dataSet);
    static void SaveToFile(TKxClientDataSet* dataSet, const QString& fileName);
};
