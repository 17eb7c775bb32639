#pragma once

#include "mainprocess.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class TKxRtfView;
class TdmPagForEnv;

// "Pagamento Eletrônico - Retorno": the user picks a supplier-payment
// profile and the bank's return file; the file is read and shown, then the
// instructions and titles are confirmed, refused or paid, and the final
// counts lead to the detailed listing.
class TprocPagForRetorno final : public TmainProcess {
    Q_OBJECT
public:
    explicit TprocPagForRetorno(QWidget* parent = nullptr);
    ~TprocPagForRetorno() override;

    // Page 0.
    QComboBox* Perfil;
    QLineEdit* kxArquivo;
    QPushButton* btnArquivo;
    // Page 1.
    QProgressBar* ProgressBarLendo;
    // Page 2.
    TKxRtfView* Log;
    QTableWidget* KXDBGrid1;
    // Page 3.
    QProgressBar* ProgressBarAtualiza;
    // Page 4.
    TKxRtfView* reResumoFinal;
    QPushButton* btnListagemDetalhada;

    TdmPagForEnv* DataModule() const { return m_dm; }

    void btVoltarClick() override;
    void ListagemDetalhada();
    void EscolheArquivo();

    // The file dialog; tests put their own answer in its place.
    static std::function<QString(QWidget* parent, const QString& inicial)> EscolheArquivoHook;

protected:
    void ProcessPage() override;
    void ValidateToContinue(QWidget* pagina) override;

private:
    void CarregaPerfis();
    bool PodeLer() const;
    void LeArquivo();
    void MostraLeitura();

    TdmPagForEnv* m_dm;
    QWidget* m_pagLendo;
    QWidget* m_pagLeitura;
    QWidget* m_pagProcessando;
    QWidget* m_pagFinal;
    int m_paginaAtual = 0;
};
