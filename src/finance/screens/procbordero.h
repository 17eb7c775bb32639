#pragma once

#include "borderodao.h"
#include "borderoimpressao.h"
#include "mainprocess.h"

#include <QVector>

#include <memory>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Emissão de Borderôs": filters the write-offs waiting for a borderô, lets
// the user pick them, prints the borderô from the bank's layout and records
// it; or reprints a recorded borderô by its number.
class TprocBordero final : public TmainProcess {
    Q_OBJECT
public:
    explicit TprocBordero(QWidget* parent = nullptr);
    ~TprocBordero() override;

    // Set after a print run; payables read it when the wizard closes.
    bool Emitido = false;

    // Page 1.
    QCheckBox* chkDataPagamento;
    QDateEdit* DtInicial;
    QDateEdit* DtFinal;
    QCheckBox* chkDataEmissao;
    QDateEdit* DtIniEmisBordero;
    QDateEdit* DtFimEmisBordero;
    QCheckBox* chkNumBordero;
    QLineEdit* NumBorderoReemitir;
    QPushButton* btReimpressao;
    QCheckBox* chkCliente;
    QLineEdit* edCliFor;
    QCheckBox* chkBanco;
    QLineEdit* edBanco;
    QCheckBox* chkDocto;
    QLineEdit* edDocto;
    // Page 2.
    QLineEdit* edContaCorrente;
    QLineEdit* NumBorderoImp;
    QDateEdit* DtEmissao;
    QTableWidget* grdTitulos;
    QPushButton* btMarcarTodos;
    QPushButton* btDesmarcarTodos;
    QPushButton* btImprimir;

    // The printer the page goes to; tests point it at a file.
    TKxPrinterText& Impressora() { return *m_impressora; }
    // Where the layout files are read (the "Confs" folder when empty).
    void SetPastaLayout(const QString& pasta) { m_pastaLayout = pasta; }

    // Without `avisa`, an empty result shows nothing (the reload after printing).
    void CarregaTitulos(bool avisa = true);
    void MarcaTodos(bool marca);
    void Imprimir();
    void Reimprimir();

protected:
    void ProcessPage() override;
    void ValidateToContinue(QWidget* pagina) override;

private:
    TFiltroBordero Filtro() const;
    void Exclusivo(QCheckBox* marcado);
    void AtualizaBotoes();

    QWidget* m_pagina1;
    QWidget* m_pagina2;
    QVector<TTituloBordero> m_titulos;
    std::unique_ptr<TKxPrinterText> m_impressora;
    QString m_pastaLayout;
};
