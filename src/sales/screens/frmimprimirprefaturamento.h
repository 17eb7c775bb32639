#pragma once

#include "formpadraogeral.h"

#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QPushButton;
class QTableWidget;
class TImpressaoResumoPreFaturamento;
class TKxClientDataSet;
class TKxPrinterText;

// "Imprimir Pré Faturamento": the billing summaries of the contracts whose
// notes were issued in a period, ticked in the list and printed on a text
// printer or shown first in the preview.
class TFrmImprimirPreFaturamento final : public TFormPadraoGeral {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmImprimirPreFaturamento(QWidget* parent = nullptr);
    ~TFrmImprimirPreFaturamento() override;

    // The rows given (those of one note) as the source: every contract ticked
    // and printed.
    void ImprimeAutomatico(TKxClientDataSet* preFaturamentos);
    // Opens the screen over the rows and prints them (the billing and the
    // outgoing note call it).
    static void Executa(TKxClientDataSet* preFaturamentos);

    void Seleciona();
    void MarcaTodos();
    void Imprimir();

    TImpressaoResumoPreFaturamento* Resumo() const { return m_resumo.get(); }
    TKxPrinterText* Impressora() const { return m_impressora.get(); }

    // The preview of the printed text; the sales screens' own unless replaced.
    static std::function<void(const QString& arquivo)> MostraPreview;

    QComboBox* ldblkEmpresa;
    QDateEdit* EdtDataIni;
    QDateEdit* EdtDataFim;
    QPushButton* SpbSeleciona;
    QPushButton* spSolicitar;
    QPushButton* BtnMarcar;
    QTableWidget* KXDBGPreFaturamento;

private:
    void MostraContratos();
    QList<int> Marcados() const;

    std::unique_ptr<TImpressaoResumoPreFaturamento> m_resumo;
    std::unique_ptr<TKxPrinterText> m_impressora;
};
