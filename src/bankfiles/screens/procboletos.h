#pragma once

#include "mainprocess.h"

#include <QVariantMap>
#include <QVector>

#include <memory>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TKxDataSet;
class TKxDataSource;
class TKxLocateCode;
class TKxPrinterText;

// "Emissão de Boletos": the open titles of a bank's accounts printed on the
// bank's pre-printed forms by a text printer, each printed title taking its
// bank number.
class TprocBoletos : public TmainProcess {
    Q_OBJECT
public:
    explicit TprocBoletos(QWidget* parent = nullptr);
    ~TprocBoletos() override;

    QDateEdit* DtInicial;
    QDateEdit* DtFinal;
    QLineEdit* NumDoctoInicial;
    QLineEdit* NumDoctoFinal;
    QRadioButton* rbOpcaoDocumento;
    QRadioButton* rbOpcaoNumeroBancario;
    QCheckBox* CliEspecifico;
    TKxLocateCode* FK_CliFor;
    QRadioButton* rbNaoImpressos;
    QRadioButton* rbReemissao;
    TKxLocateCode* FK_BANCO;
    QTableWidget* dbg;
    QPushButton* btMarcarTodos;
    QPushButton* btDesmarcarTodos;
    QPushButton* btTesteImpressao;
    QPushButton* btImprimir;
    QLineEdit* NumBancarioInicial;
    QCheckBox* chkAlterarContaCorrente;
    TKxLocateCode* FK_ContaCorrente;
    QLineEdit* FK_BANCOPADRAO;
    QCheckBox* ImprimirLocalPagamento2;
    QPlainTextEdit* Memo1;
    QLineEdit* Edit2;
    QLineEdit* MoraPorDiaAtraso;

    // The folder of the layout files; "" is the program's "Confs".
    QString PastaLayout;

    void AbreTitulos();
    void MarcaTodos(bool marca);
    void ImprimeBoletos(bool teste);
    TKxPrinterText* Impressora() const { return m_impressora.get(); }
    int TitulosListados() const { return int(m_titulos.size()); }

protected:
    void ProcessPage() override;
    void ValidateToContinue(QWidget* pagina) override;

private:
    void AtualizaBotoes();
    QString Banco() const;

    std::unique_ptr<TKxPrinterText> m_impressora;
    TKxDataSet* m_filtro;
    TKxDataSource* m_dsFiltro;
    QVector<QVariantMap> m_titulos;
};
