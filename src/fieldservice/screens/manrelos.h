#pragma once

#include "formpadraogeral.h"

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TKxPrinterText;

// "Impressão de O.S.": the service orders of a company opened in a period,
// by situation, group and type; the marked ones are printed on the service
// order form in the order of the list. "&Processar " opens the preventive
// release.
class TManRelOS final : public TFormPadraoGeral {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TManRelOS(QWidget* parent = nullptr);
    ~TManRelOS() override;

    QComboBox* cbEmpresa;
    QLineEdit* edDataInicial;
    QLineEdit* edDataFinal;
    QComboBox* rgSituacao;
    QComboBox* rgGrupo;
    QComboBox* rgTipo;
    QTableWidget* KXDBGOS;
    QPushButton* btnSelecionar;
    QPushButton* btnProcessar;
    QPushButton* btnPrevia;
    QPushButton* btnImprimir;
    QPushButton* btnMarcaTodas;

    bool ValidaFiltro();
    void Seleciona();
    void MarcaTodas();
    void Imprime();
    // The orders marked, in the order of the list.
    QList<qint64> Selecionadas() const;

    // The printer dialog; tests put their own.
    std::function<bool(TKxPrinterText*)> EscolheImpressora;
    TKxPrinterText* Impressora() const { return m_impressora.get(); }

private:
    std::unique_ptr<TKxPrinterText> m_impressora;
    QVector<QVariantList> m_linhas;
};
