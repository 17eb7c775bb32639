/*
 * Exports a data set to a sheet through TExcelHandle's single-cell cursor. Cells selects a cell,
 * and the setters of m_celula then style or fill it. Exporta resets the layout with Inicializa,
 * writes the title, the header lines and the framed column titles, then one row per record. Around
 * each row and cell it calls the subclass hooks, and at the end it calls AfterExport and Show,
 * which saves the sheet and opens it. Data-set controls are disabled and the wait box is shown
 * only for the duration, and both are undone on success and on failure.
 */
#include "exceldatasethandle.h"

#include "htmlhandle.h"
#include "kxclientdataset.h"
#include "kxexception.h"
#include "kxfield.h"

#include <QDate>
#include <QRegularExpression>

// Holds empty functions until the screens set them; Exporta tests each before calling it.
TExcelDataSetHandle::TEspera TExcelDataSetHandle::Espera;

TExcelDataSetHandle::TExcelDataSetHandle()
{
    NovaPlanilha();
}

// Runs at the start of every Exporta. Values assigned to these public fields before the call are
// therefore replaced unless a subclass overrides this.
void TExcelDataSetHandle::Inicializa()
{
    LinhaInicial = 2;
    ColunaInicial = 2;
    TamanhoFonte = 8;
    NomeFonte = QStringLiteral("Arial");
}

void TExcelDataSetHandle::EscreveTitulo(const QString& texto, bool negrito, double tamanho)
{
    // m_celula is left on this cell so that the caller can add borders or alignment to the same
    // cell afterwards.
    m_celula = &Cells(m_linha, m_coluna);
    m_celula->SetValue(texto);
    m_celula->GetFont().SetBold(negrito);
    m_celula->GetFont().SetName(NomeFonte);
    m_celula->GetFont().SetSize(tamanho);
}

void TExcelDataSetHandle::EscreveCampo(TKxField* field)
{
    switch (field->DataType()) {
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: {
        // A null number is written as 0. Only ftFloat is read as a float; the other numeric types
        // go through their BCD value.
        const double valor = field->IsNull() ? 0.0
                             : field->DataType() == ftFloat ? field->AsFloat()
                                                            : field->AsBCD().ToDouble();
        m_celula->SetValue(valor);
        m_celula->SetNumberFormat(FormatoNumero);
        // 255 is pure red once Rgb turns the sheet's colour number into the file's RGB.
        if (valor < 0)
            m_celula->GetFont().SetColor(255);
        return;
    }
    case ftDate:
    case ftTimeStamp:
        // The date itself, or an empty cell for no date.
        m_celula->SetValue(field->IsNull() ? QVariant(QString()) : QVariant(field->AsDate()));
        return;
    default:
        break;
    }
    QString texto = THtmlHandle::TextoCampo(field);
    // The whole text is upper-cased before the red font tag is removed, so it is stored
    // upper-case.
    if (texto.toUpper().contains(QStringLiteral("COLOR"))) {
        texto = texto.toUpper();
        texto.remove(QStringLiteral("<FONT COLOR=\"RED\">"));
    }
    m_celula->SetValue(texto);
}

void TExcelDataSetHandle::Exporta(TKxClientDataSet* dataSet, const QString& title, const QStringList* lines)
{
    m_dataSet = dataSet;
    bool desativou = false;
    bool mostrou = false;
    // Undoes only the steps that actually ran, so a failure before DisableControls or before the
    // wait box appears leaves those alone.
    const auto limpa = [&] {
        if (desativou)
            dataSet->EnableControls();
        if (mostrou && Espera.Esconde)
            Espera.Esconde();
    };
    try {
        dataSet->DisableControls();
        desativou = true;
        if (Espera.Mostra) {
            Espera.Mostra(QStringLiteral("Aguarde... Montando Planilha"), dataSet->RecordCount());
            mostrou = true;
        }
        Inicializa();
        m_linha = LinhaInicial;
        m_coluna = ColunaInicial;
        if (!title.isEmpty()) {
            // The title is written on two consecutive rows, both bold at size 10.
            for (int vez = 0; vez < 2; ++vez) {
                EscreveTitulo(title, true, 10);
                ++m_linha;
            }
        }
        if (lines)
            for (const QString& linha : *lines) {
                EscreveTitulo(linha, false, TamanhoFonte);
                ++m_linha;
            }

        // Only visible fields are exported, in field order, and the same list drives the title row
        // and every data row so the columns line up.
        QVector<TKxField*> campos;
        for (int i = 0; i < dataSet->FieldCount(); ++i)
            if (dataSet->Fields(i)->Visible)
                campos << dataSet->Fields(i);
        m_coluna = ColunaInicial;
        for (TKxField* campo : campos) {
            EscreveTitulo(campo->DisplayLabel.isEmpty() ? campo->FieldName() : campo->DisplayLabel, true,
                          TamanhoFonte);
            // One border object serves both edges, loaded by each call.
            m_celula->GetBorder().GetTop().SetWeight(1);
            m_celula->GetBorder().GetTop().SetColor(0);
            m_celula->GetBorder().GetBottom().SetWeight(1);
            m_celula->GetBorder().GetBottom().SetColor(0);
            const TFieldType tipo = campo->DataType();
            // Numeric columns get their titles aligned with code 1, which the handle stores as
            // alignment 4.
            if (tipo == ftFloat || tipo == ftCurrency || tipo == ftBCD || tipo == ftFMTBcd)
                m_celula->SetAlignment(1);
            ++m_coluna;
        }
        ++m_linha;

        // Each record advances the wait box once, matching the RecordCount given when the box was
        // shown.
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
            if (mostrou && Espera.Passo)
                Espera.Passo();
            m_coluna = ColunaInicial;
            BeforeRow();
            for (TKxField* campo : campos) {
                BeforeCell();
                m_celula = &Cells(m_linha, m_coluna);
                m_celula->GetFont().SetName(NomeFonte);
                m_celula->GetFont().SetSize(TamanhoFonte);
                EscreveCampo(campo);
                AfterCell();
                ++m_coluna;
            }
            AfterRow();
            ++m_linha;
        }
        AfterExport();
        Show();
    } catch (const std::exception& e) {
        limpa();
        // A leading "-" is stripped from the cause, so only the new message carries the marker at
        // its start.
        throw EKxError(QStringLiteral("-Não foi possível iniciar o Microsoft Excel, verifique se ele está instalado "
                                      "corretamente. \r\n")
                       + QString::fromUtf8(e.what()).remove(QRegularExpression(QStringLiteral("^-"))));
    }
    // Also runs on the success path, after Show has saved and opened the file.
    limpa();
}
