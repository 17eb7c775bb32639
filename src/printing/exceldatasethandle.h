#pragma once

#include "excelhandle.h"

#include <QString>
#include <QStringList>

#include <functional>

class TKxClientDataSet;
class TKxField;

// A data set as a sheet: the title on two rows, the header lines, bold
// column titles framed above and below, and one row per record, numbers
// in the numeric format (negatives in red) and dates as dates. Subclasses
// colour and frame rows through the hooks. The export ends by writing the
// file and handing it to the desktop's handler.
class TExcelDataSetHandle : public TExcelHandle {
public:
    TExcelDataSetHandle();
    ~TExcelDataSetHandle() override = default;

    int LinhaInicial = 2;
    int ColunaInicial = 2;
    int TamanhoFonte = 8;
    QString NomeFonte = QStringLiteral("Arial");
    QString FormatoNumero = QStringLiteral("#.##0,00_);(#.##0,00)");

    // Any failure is refused with the Portuguese message and the cause.
    void Exporta(TKxClientDataSet* dataSet, const QString& title, const QStringList* lines = nullptr);

    TKxClientDataSet* DataSet() const { return m_dataSet; }
    TExcelCell* Celula() const { return m_celula; }
    int Coluna() const { return m_coluna; }
    int Linha() const { return m_linha; }

    // The wait box, installed by the screens; nothing is shown without it.
    struct TEspera {
        std::function<void(const QString& text, int max)> Mostra;
        std::function<void()> Passo;
        std::function<void()> Esconde;
    };
    static TEspera Espera;

protected:
    virtual void Inicializa();
    virtual void BeforeRow() {}
    virtual void BeforeCell() {}
    virtual void AfterCell() {}
    virtual void AfterRow() {}
    virtual void EscreveCampo(TKxField* field);
    virtual void AfterExport() {}

    int m_coluna = 0;
    int m_linha = 0;
    TExcelCell* m_celula = nullptr;

private:
    void EscreveTitulo(const QString& texto, bool negrito, double tamanho);

    TKxClientDataSet* m_dataSet = nullptr;
};
