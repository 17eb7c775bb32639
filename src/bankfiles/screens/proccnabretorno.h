#pragma once

#include "mainprocess.h"

#include <QStringList>

#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class TKxRtfView;
class TdmCNABProcEnv;

// "Recebimento Eletrônico - Retorno": the user picks a collection profile and
// the bank's return file; the file is read and shown, the paid titles may be
// picked (when the preference and the right allow it), and the titles are
// confirmed, rejected or settled. The final counts lead to the detailed
// listing.
class TprocCNABRetorno final : public TmainProcess {
    Q_OBJECT
public:
    explicit TprocCNABRetorno(QWidget* parent = nullptr);
    ~TprocCNABRetorno() override;

    // Page 0.
    QComboBox* PerfilPagFor;
    QLineEdit* kxArquivo;
    QPushButton* btnArquivo;
    // Page 1.
    QProgressBar* ProgressBarLendo;
    // Page 2.
    TKxRtfView* Log;
    QTableWidget* KXDBGrid1;
    QLineEdit* edtDataCredito;
    QLineEdit* edtValorPagamento;
    QLineEdit* edtTotalAcrescimos;
    QLineEdit* edtTotalDescontos;
    QLineEdit* edtTarifa;
    QPlainTextEdit* memoOcorrencia;
    // Page 3.
    QTableWidget* dbgSelTitBaixa;
    QPushButton* btnMarcarTodos;
    QPushButton* btnDesmarcarTodos;
    // Page 4.
    QProgressBar* ProgressBarAtualiza;
    // Page 5.
    TKxRtfView* reResumoFinal;
    QPushButton* btnListagemDetalhada;

    TdmCNABProcEnv* DataModule() const { return m_dm; }
    bool SelecaoLigada() const { return m_selecaoLigada; }
    int PaginaAnterior() const { return m_paginaAnterior; }
    // The keys handed to the processing, in order.
    QList<qint64> ChavesProcessadas() const { return m_chaves; }

    void btVoltarClick() override;
    void ListagemDetalhada();
    void EscolheArquivo();
    void MarcaTodos(bool marca);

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
    void MostraSelecao();
    void LinhaAtual(int linha);
    void BaixaTitulos();

    TdmCNABProcEnv* m_dm;
    QWidget* m_pagLendo;
    QWidget* m_pagLeitura;
    QWidget* m_pagSelecao;
    QWidget* m_pagProcessando;
    QWidget* m_pagFinal;
    bool m_selecaoLigada = false;
    int m_paginaAnterior = 0;
    int m_paginaAtual = 0;
    QList<qint64> m_chaves;
    // Rows of the reading shown on page 3: the paid ones.
    QList<int> m_linhasPagas;
};
