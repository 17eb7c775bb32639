/*
 * Writes band layouts into an in-memory XML tree and returns its text. The constructor writes the
 * page values under Master and creates the Bands node. Band adds a band under Bands, and Obj with
 * its Label and Column wrappers adds controls under a band's Controls node. Text serialises the
 * whole tree. Bands copy their width from Master's Columns, so the constructor's writes must come
 * first.
 */
#pragma once

// Band layouts written as the design surface writes them (a "Master" page
// element with its bands and their controls), for the layout reader and the
// renderers.
#include "grconsulta_fixture.h"
#include "grxmlreader.h"
#include "grxmlutil.h"

#include <QBuffer>
#include <QImage>

class TLayoutXML {
public:
    TLayoutXML(int lines, int columns, int top = 1, int bottom = 0)
    {
        // Makes seeking a path that is not there yet create it; every write below relies on this
        // starting from an empty document.
        m_reader.SetCreateOnSeek(true);
        m_master = grxml::Force(m_reader.GetRoot(), QStringLiteral("Master"));
        W(m_master, "Lines", QString::number(lines), "Integer");
        W(m_master, "Columns", QString::number(columns), "Integer");
        W(m_master, "PaperType", "1", "Integer");
        W(m_master, "PageOrientation", "0", "Integer");
        W(m_master, "PrintArea.Left", "1", "Integer");
        W(m_master, "PrintArea.Top", QString::number(top), "Integer");
        W(m_master, "PrintArea.Right", QString::number(columns), "Integer");
        // A bottom of 0 means the page's line count: (60, 80) gives Bottom 60, while (60, 80, 2,
        // 58) gives 58.
        W(m_master, "PrintArea.Bottom", QString::number(bottom ? bottom : lines), "Integer");
        m_bands = grxml::Force(m_master, QStringLiteral("Bands"));
    }

    // Every value is stored as text with a type name; the type defaults to "String".
    static void W(TGRXMLProp* parent, const char* path, const QString& value, const char* type = "String")
    {
        grxml::Write(parent, QString::fromLatin1(path), value, QString::fromLatin1(type));
    }

    // A band; `breakID` makes it a break band, `link` links it.
    TGRXMLProp* Band(const QString& id, int type, int lines, const QString& link = {}, const QString& breakID = {},
                     const QString& printIF = {}, int printOption = 0)
    {
        TGRXMLProp* band = grxml::Force(m_bands, id);
        W(band, "ClassName", breakID.isEmpty() ? QStringLiteral("TGRBand") : QStringLiteral("TGRBreakBand"));
        W(band, "Object_ID", id);
        W(band, "Lines", QString::number(lines), "Integer");
        // Reads back the Columns value the constructor wrote, so each band is as wide as the page,
        // for example 80.
        W(band, "Columns", QString::number(grxml::Integer(m_master, QStringLiteral("Columns"))), "Integer");
        W(band, "BandType", QString::number(type), "Integer");
        W(band, "PrintOption", QString::number(printOption), "Integer");
        // The optional values are written only when given, so they are absent from the XML rather
        // than empty.
        if (!link.isEmpty())
            W(band, "LinkBand", link);
        if (!breakID.isEmpty())
            W(band, "QueryBreakID", breakID);
        if (!printIF.isEmpty())
            W(band, "PrintIF", printIF);
        // Every band gets a Controls node, even with no objects; Obj then writes beneath it at
        // "Controls.<id>".
        grxml::Force(band, QStringLiteral("Controls"));
        return band;
    }

    static TGRXMLProp* Obj(TGRXMLProp* band, const QString& id, const char* className, int x, int y, int w, int h,
                           const QString& text = {})
    {
        TGRXMLProp* object = grxml::Force(band, QStringLiteral("Controls.") + id);
        W(object, "ClassName", QString::fromLatin1(className));
        W(object, "Object_ID", id);
        W(object, "X_Pos", QString::number(x), "Integer");
        W(object, "Y_Pos", QString::number(y), "Integer");
        W(object, "X_Size", QString::number(w), "Integer");
        W(object, "Y_Size", QString::number(h), "Integer");
        W(object, "Text", text);
        W(object, "Font.Name", QStringLiteral("Arial"));
        W(object, "Font.Size", QStringLiteral("8"), "Integer");
        W(object, "Font.Color", QStringLiteral("0"), "Color");
        return object;
    }

    static TGRXMLProp* Label(TGRXMLProp* band, const QString& id, int x, int y, int w, const QString& text)
    {
        // A label is always one line high; its height is not a parameter.
        return Obj(band, id, "TGRReportLabelPanel", x, y, w, 1, text);
    }

    static TGRXMLProp* Column(TGRXMLProp* band, const QString& id, int x, int y, int w, const QString& columnID,
                              bool summarize = false, int method = 0)
    {
        TGRXMLProp* object = Obj(band, id, "TGRQueryColumnPanel", x, y, w, 1);
        W(object, "QueryColumnID", columnID);
        // Booleans are written as the strings "True" and "False" with the Boolean type.
        W(object, "Summarize", summarize ? QStringLiteral("True") : QStringLiteral("False"), "Boolean");
        W(object, "SummaryMethod", QString::number(method), "Integer");
        return object;
    }

    // Returns a w×h image filled with one colour, encoded as PNG bytes through an in-memory
    // buffer.
    static QByteArray PNG(int w, int h, QColor color)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    QString Text() { return m_reader.GetXMLText(); }
    TGRXMLProp* Master() const { return m_master; }

private:
    TGRXMLReader m_reader;
    // m_master and m_bands point to nodes in m_reader's tree and are set by the constructor.
    TGRXMLProp* m_master = nullptr;
    TGRXMLProp* m_bands = nullptr;
};
