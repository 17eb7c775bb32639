#pragma once

#include "borderodao.h"
#include "borderoimpressao.h"
#include "mainprocess.h"

#include <QPair>
#include <QVariant>
#include <QVector>

#include <memory>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TKxDataSet;
class TKxDataSource;
class TKxEdit;
class TKxLocateCode;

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

    // Page 1. Each date is a masked field with its date picker beside it.
    QCheckBox* chkDataPagamento;
    TKxEdit* DtInicial;
    QDateEdit* dtpInicial;
    TKxEdit* DtFinal;
    QDateEdit* dtpFinal;
    QCheckBox* chkDataEmissao;
    TKxEdit* DtIniEmisBordero;
    QDateEdit* dtpIniEmisBordero;
    TKxEdit* DtFimEmisBordero;
    QDateEdit* dtpFimEmisBordero;
    QCheckBox* chkNumBordero;
    QLineEdit* NumBorderoReemitir;
    QPushButton* btReimpressao;
    QCheckBox* chkCliente;
    TKxLocateCode* edCliFor;
    QCheckBox* chkBanco;
    TKxLocateCode* edBanco;
    QCheckBox* chkDocto;
    QLineEdit* edDocto;
    // Page 2.
    TKxLocateCode* edContaCorrente;
    QLineEdit* NumBorderoImp;
    TKxEdit* DtEmissao;
    QDateEdit* dtpEmissao;
    QTableWidget* grdTitulos;
    QPushButton* btMarcarTodos;
    QPushButton* btDesmarcarTodos;
    QPushButton* btImprimir;

    // The date a field holds: invalid when blank; text that is no date is refused.
    static QDate Data(const TKxEdit* campo);
    // Writes a date into a field and its picker (an invalid date blanks the field).
    void SetData(TKxEdit* campo, const QDate& data);
    // The look-ups' values (0 or empty when none).
    qint64 CliFor() const;
    void SetCliFor(qint64 cliFor);
    QString Banco() const;
    void SetBanco(const QString& banco);
    qint64 ContaCorrente() const;
    void SetContaCorrente(qint64 conta);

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
    void FormShow() override;
    void ProcessPage() override;
    void ValidateToContinue(QWidget* pagina) override;

private:
    TFiltroBordero Filtro() const;
    void Exclusivo(QCheckBox* marcado);
    void AtualizaBotoes();
    QDateEdit* Picker(const TKxEdit* campo) const;
    void SaidaData(TKxEdit* campo);
    void EntradaPicker(TKxEdit* campo);
    void PickerMudou(TKxEdit* campo);
    QVariant Parametro(const char* nome) const;
    void SetParametro(const char* nome, const QVariant& valor);

    QWidget* m_pagina1;
    QWidget* m_pagina2;
    QVector<TTituloBordero> m_titulos;
    std::unique_ptr<TKxPrinterText> m_impressora;
    QString m_pastaLayout;
    // The look-ups' values, one row.
    TKxDataSet* m_parametros;
    TKxDataSource* m_dsParametros;
    QVector<QPair<TKxEdit*, QDateEdit*>> m_datas;
    bool m_sincronizando = false;
};
