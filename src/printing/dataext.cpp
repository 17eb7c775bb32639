/*
 * Builds the layout editor's property sheet for areas, labels, fields and bands, and writes the
 * edited values back. Fill works in layers: each class first calls its base class to add the four
 * bounds, then the label's alignment, text, print mode and font, then the field's or band's own
 * properties. Apply reads them back in the same layered order. Choice properties are shown as the
 * text of an entry in a fixed list and are turned back into an index by that text's position in
 * the property's ranges. TDataExt picks the extension by the area's dynamic type, and on Apply it
 * first checks every whole-number property present on the sheet.
 */
#include "dataext.h"

#include "datasetgroup.h"
#include "kxexception.h"
#include "xmllayout.h"

namespace dataext {

// Each name is both the key Fill adds and the key Apply looks up, so both sides depend on these
// same constants.
const QString kTopo = QStringLiteral("Posicao.Topo");
const QString kEsquerda = QStringLiteral("Posicao.Esquerda");
const QString kAltura = QStringLiteral("Tamanho.Altura");
const QString kLargura = QStringLiteral("Tamanho.Largura");
const QString kAlHorizontal = QStringLiteral("Al. Horizontal");
const QString kAlVertical = QStringLiteral("Al. Vertical");
const QString kTexto = QStringLiteral("Texto");
const QString kCampo = QStringLiteral("Campo");
const QString kImprimir = QStringLiteral("#Imprimir");
const QString kTextoAlt = QStringLiteral("#Texto Alt.");
const QString kFonteNome = QStringLiteral("Fonte.Nome");
const QString kFonteTamanho = QStringLiteral("Fonte.Tamanho");
const QString kFormatacao = QStringLiteral("Formatacao");
const QString kWrap = QStringLiteral("Wrap");
const QString kLoop = QStringLiteral("Loop");
const QString kSaltoLinha = QStringLiteral("Salto Linha");
const QString kTabela = QStringLiteral("Tabela");
const QString kNenhuma = QStringLiteral("<nenhuma>");

// Entry order matters: an entry's position is the alignment value kept on the label, and Apply
// recovers it through PositionOf.
const QStringList& HorzValues()
{
    static const QStringList values{QStringLiteral("Esquerda"), QStringLiteral("Centro"), QStringLiteral("Direita"),
                                    QStringLiteral("Quebra de Linha")};
    return values;
}

const QStringList& VertValues()
{
    static const QStringList values{QStringLiteral("Acima"), QStringLiteral("Centro"), QStringLiteral("Abaixo")};
    return values;
}

// As with the alignments, the position in this list is the PrintMode value stored on the label.
const QStringList& PrintModeValues()
{
    static const QStringList values{QStringLiteral("Sempre"), QStringLiteral("Primeira Página"),
                                    QStringLiteral("Ultima Página")};
    return values;
}

// The position in this list is the band's loop direction.
const QStringList& LoopValues()
{
    static const QStringList values{QStringLiteral("Linha"), QStringLiteral("Coluna"), QStringLiteral("Linha/Coluna"),
                                    QStringLiteral("Coluna/Linha")};
    return values;
}

// The whole-number properties: all of them are checked before Apply writes.
const QStringList& IntegerProperties()
{
    static const QStringList names{kTopo, kEsquerda, kAltura, kLargura, kFonteTamanho};
    return names;
}

// A stored index outside the list, negative or too large, shows as an empty string.
QString ValueAt(const QStringList& values, int index)
{
    return index >= 0 && index < values.size() ? values.at(index) : QString();
}

TXMLLayoutProperty* Property(TXMLLayoutProperties* sheet, const QString& name)
{
    // A missing property raises EKxError naming it, which stops Apply at that point.
    TXMLLayoutProperty* property = sheet->FindProperty(name);
    if (!property)
        throw EKxError(QStringLiteral("-A propriedade \"%1\" não foi encontrada.").arg(name));
    return property;
}

QString Value(TXMLLayoutProperties* sheet, const QString& name)
{
    return Property(sheet, name)->Value;
}

int PositionOf(TXMLLayoutProperties* sheet, const QString& name)
{
    TXMLLayoutProperty* property = Property(sheet, name);
    // A value that is not one of the property's ranges yields -1, and the callers store that -1 as
    // is.
    return property->Ranges.indexOf(property->Value);
}

bool ToInt(const QString& text, int* value)
{
    bool ok = false;
    // Surrounding spaces are accepted, so " 12 " parses to 12, while "12.5" or an empty text
    // fails. A null value pointer only tests the text.
    const int number = text.trimmed().toInt(&ok);
    if (ok && value)
        *value = number;
    return ok;
}

int IntValue(TXMLLayoutProperties* sheet, const QString& name)
{
    const QString text = Value(sheet, name);
    int value = 0;
    // The message names both the rejected text and the property it came from.
    if (!ToInt(text, &value))
        throw EKxError(QStringLiteral("-'%1' não é um número inteiro válido para \"%2\".").arg(text, name));
    return value;
}

// The data set of the field's band when the group has it, else nil.
TDataSetSpecification* DataSetOf(const TLayoutField* field, TDataSetGroup* group)
{
    // A null group or an empty data set name gives null. The field extension then treats Campo as
    // a raw field name instead of a description.
    const QString name = field->GetDataSetName();
    if (!group || name.isEmpty())
        return nullptr;
    return group->FindDataSet(name);
}

} // namespace dataext

// ---------------------------------------------------------------- area

void TLayoutAreaDataExt::Fill(TLayoutArea* area, TXMLLayoutProperties* sheet, TDataSetGroup*)
{
    // The bounds are offered as plain numbers with no list of choices.
    sheet->AddProperty(dataext::kTopo, QString::number(area->Top()), {});
    sheet->AddProperty(dataext::kEsquerda, QString::number(area->Left()), {});
    sheet->AddProperty(dataext::kAltura, QString::number(area->Height()), {});
    sheet->AddProperty(dataext::kLargura, QString::number(area->Width()), {});
}

void TLayoutAreaDataExt::Apply(TLayoutArea* area, TXMLLayoutProperties* sheet, TDataSetGroup*)
{
    // All four values are parsed before SetBounds, so a bad one raises before the area moves or
    // resizes.
    const int left = dataext::IntValue(sheet, dataext::kEsquerda);
    const int top = dataext::IntValue(sheet, dataext::kTopo);
    const int width = dataext::IntValue(sheet, dataext::kLargura);
    const int height = dataext::IntValue(sheet, dataext::kAltura);
    area->SetBounds(left, top, width, height);
}

// ---------------------------------------------------------------- label

void TLayoutLabelDataExt::Fill(TLayoutArea* area, TXMLLayoutProperties* sheet, TDataSetGroup* group)
{
    TLayoutAreaDataExt::Fill(area, sheet, group);
    // The static_cast relies on CreateFor having chosen this extension from the area's dynamic
    // type.
    auto* label = static_cast<TLayoutLabel*>(area);
    sheet->AddProperty(dataext::kAlHorizontal, dataext::ValueAt(dataext::HorzValues(), label->HorzAlign()), dataext::HorzValues());
    sheet->AddProperty(dataext::kAlVertical, dataext::ValueAt(dataext::VertValues(), label->VertAlign()), dataext::VertValues());
    sheet->AddProperty(dataext::kTexto, label->Text(), {});
    sheet->AddProperty(dataext::kImprimir, dataext::ValueAt(dataext::PrintModeValues(), label->PrintMode), dataext::PrintModeValues());
    sheet->AddProperty(dataext::kTextoAlt, label->PMString, {});
    // The font name offers only "default" as a choice and the size offers 8, 10 and 12, yet Apply
    // accepts any whole number for the size.
    sheet->AddProperty(dataext::kFonteNome, label->Font()->Name(), {QStringLiteral("default")});
    sheet->AddProperty(dataext::kFonteTamanho, QString::number(label->Font()->Size()),
                       {QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("12")});
}

void TLayoutLabelDataExt::Apply(TLayoutArea* area, TXMLLayoutProperties* sheet, TDataSetGroup* group)
{
    TLayoutAreaDataExt::Apply(area, sheet, group);
    auto* label = static_cast<TLayoutLabel*>(area);
    label->SetHorzAlign(dataext::PositionOf(sheet, dataext::kAlHorizontal));
    label->SetVertAlign(dataext::PositionOf(sheet, dataext::kAlVertical));
    // A field shows its text as "Campo"; its own Apply writes it.
    if (TXMLLayoutProperty* text = sheet->FindProperty(dataext::kTexto))
        label->SetText(text->Value);
    // The print mode is stored as the value's position in the print-mode list.
    label->PrintMode = dataext::PositionOf(sheet, dataext::kImprimir);
    label->PMString = dataext::Value(sheet, dataext::kTextoAlt);
    label->Font()->SetName(dataext::Value(sheet, dataext::kFonteNome));
    label->Font()->SetSize(dataext::IntValue(sheet, dataext::kFonteTamanho));
}

// ---------------------------------------------------------------- field

void TLayoutFieldDataExt::Fill(TLayoutArea* area, TXMLLayoutProperties* sheet, TDataSetGroup* group)
{
    TLayoutLabelDataExt::Fill(area, sheet, group);
    auto* field = static_cast<TLayoutField*>(area);
    // The label Fill above always adds Texto, so this lookup finds it. Renaming it to Campo in
    // place means a field's sheet has no Texto property, so the label Apply skips SetText and the
    // field Apply sets the text instead.
    TXMLLayoutProperty* campo = sheet->FindProperty(dataext::kTexto);
    campo->SetID(dataext::kCampo);
    if (TDataSetSpecification* dataSet = dataext::DataSetOf(field, group)) {
        // With the band's data set known, the choices become that data set's field descriptions.
        // The shown value becomes the description whose field name equals the field's text,
        // compared case-sensitively. When no field name matches, the raw text stays as the value.
        campo->Ranges.clear();
        for (int i = 0; i < dataSet->Fields()->Count(); ++i) {
            const TFieldSpecification* definicao = dataSet->GetField(i);
            campo->Ranges << definicao->Description;
            if (definicao->GetFieldName() == field->Text())
                campo->Value = definicao->Description;
        }
    }
    // The format text is shown as stored, with LayoutFormats as its list of choices.
    sheet->AddProperty(dataext::kFormatacao, field->Format, LayoutFormats());
    sheet->AddProperty(dataext::kWrap, field->Wrap ? QStringLiteral("Sim") : QStringLiteral("Não"),
                       {QStringLiteral("Não"), QStringLiteral("Sim")});
}

void TLayoutFieldDataExt::Apply(TLayoutArea* area, TXMLLayoutProperties* sheet, TDataSetGroup* group)
{
    TLayoutLabelDataExt::Apply(area, sheet, group);
    auto* field = static_cast<TLayoutField*>(area);
    // Campo holds a description whenever the data set is known. FindByDescription matches it
    // ignoring case and returns the last match, and an unknown description clears the field's
    // text. Without a data set, the value becomes the text literally.
    const QString campo = dataext::Value(sheet, dataext::kCampo);
    if (TDataSetSpecification* dataSet = dataext::DataSetOf(field, group)) {
        const TFieldSpecification* definicao = dataSet->Fields()->FindByDescription(campo);
        field->SetText(definicao ? definicao->GetFieldName() : QString());
    } else {
        field->SetText(campo);
    }
    field->Format = dataext::Value(sheet, dataext::kFormatacao);
    // Any value other than exactly "Sim" turns wrapping off.
    field->Wrap = dataext::Value(sheet, dataext::kWrap) == QLatin1String("Sim");
}

// ---------------------------------------------------------------- band

void TLayoutBandDataExt::Fill(TLayoutArea* area, TXMLLayoutProperties* sheet, TDataSetGroup* group)
{
    TLayoutAreaDataExt::Fill(area, sheet, group);
    auto* band = static_cast<TLayoutBand*>(area);
    sheet->AddProperty(dataext::kLoop, dataext::ValueAt(dataext::LoopValues(), band->LoopDirection()), dataext::LoopValues());
    // The sheet gets the band's current spacing even when it is empty. Only afterwards does the
    // band itself receive "1/6", so Fill changes a band that has no spacing.
    sheet->AddProperty(dataext::kSaltoLinha, band->LineForInch(), {QStringLiteral("1/6"), QStringLiteral("1/8")});
    if (band->LineForInch().isEmpty())
        band->SetLineForInch(QStringLiteral("1/6"));
    // The first choice stands for no table, and each of the group's data set names follows in
    // order. Without a group, only that first choice is offered.
    QStringList tables{dataext::kNenhuma};
    if (group) {
        for (int i = 0; i < group->DataSetCount(); ++i)
            tables << group->GetDataSet(i)->GetName();
    }
    sheet->AddProperty(dataext::kTabela, band->DataSetName().isEmpty() ? dataext::kNenhuma : band->DataSetName(), tables);
}

void TLayoutBandDataExt::Apply(TLayoutArea* area, TXMLLayoutProperties* sheet, TDataSetGroup* group)
{
    TLayoutAreaDataExt::Apply(area, sheet, group);
    auto* band = static_cast<TLayoutBand*>(area);
    band->SetLoopDirection(dataext::PositionOf(sheet, dataext::kLoop));
    const QString table = dataext::Value(sheet, dataext::kTabela);
    // The no-table entry maps back to an empty data set name.
    band->SetDataSetName(table == dataext::kNenhuma ? QString() : table);
    const QString lines = dataext::Value(sheet, dataext::kSaltoLinha);
    // An empty value keeps the band's current spacing.
    if (!lines.isEmpty())
        band->SetLineForInch(lines);
}

// ---------------------------------------------------------------- TDataExt

std::unique_ptr<TLayoutAreaDataExt> TDataExt::CreateFor(TLayoutArea* area)
{
    // The field test runs first, so an area that passes both the field cast and the label cast
    // gets the field extension.
    if (dynamic_cast<TLayoutField*>(area))
        return std::make_unique<TLayoutFieldDataExt>();
    if (dynamic_cast<TLayoutLabel*>(area))
        return std::make_unique<TLayoutLabelDataExt>();
    if (dynamic_cast<TLayoutBand*>(area))
        return std::make_unique<TLayoutBandDataExt>();
    // An area of any other kind is refused before anything is read or written.
    throw EKxError(QStringLiteral("-Tipo de objeto não reconhecido."));
}

void TDataExt::Fill(TLayoutArea* area, TXMLLayoutProperties* sheet, TDataSetGroup* group)
{
    // The extension lives only for this call.
    CreateFor(area)->Fill(area, sheet, group);
}

void TDataExt::Apply(TLayoutArea* area, TXMLLayoutProperties* sheet, TDataSetGroup* group)
{
    const std::unique_ptr<TLayoutAreaDataExt> extension = CreateFor(area);
    // Each whole-number property present is parsed once only to raise on the first bad value, in
    // the order Topo, Esquerda, Altura, Largura, Fonte.Tamanho. Absent ones, such as the font size
    // on a band, are skipped.
    for (const QString& name : dataext::IntegerProperties()) {
        if (sheet->FindProperty(name))
            dataext::IntValue(sheet, name);
    }
    extension->Apply(area, sheet, group);
}
