#pragma once

#include "grfrmpadraowizard.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TKxClientDataSet;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;
class TNotaSaida;

// "Imprimir Nota": issues the pending outgoing notes of a series one after
// another on pre-printed forms, each billed with the next number of its series
// and printed through one layout; in the service-note mode the notes are billed
// and their RPS printed when asked. The program's default printer, which the
// print dialog changes, is put back when the wizard goes away.
class TmanNotaImprime final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TmanNotaImprime(QWidget* parent = nullptr);
    ~TmanNotaImprime() override;

    // What the print dialog answered, kept for the whole run.
    struct TEscolha {
        QString Layout;
        QString Impressora;
        QString TipoImpressora;
        int IndiceImpressora = -1;
        QDate DataEmissao;
    };
    // Issues one loaded note; the note facade unless a test puts another in.
    using TEmissor = std::function<void(TNotaSaida* nota, const TEscolha& escolha, bool servico, bool imprimeRps)>;
    static TEmissor Emissor;

    bool ModoServico() const;
    const TEscolha& Escolha() const { return m_escolha; }
    // The keys issued in this run, in the order they were issued.
    const QList<qint64>& NotasImpressas() const { return m_impressas; }
    TKxClientDataSet* Notas() const;
    // The first page's record: company, client range and series.
    TKxClientDataSet* Registro() const { return m_registro.get(); }
    TKxClientDataSet* NotasImpressasLista() const { return m_copia.get(); }

    // Handlers, also for tests.
    void btnSelecionarClick();
    void MarcaTodas();
    void tbsNotasEmitirShow();
    void tbsImpressaoShow();

    TKxLocateCode* pk_Empresa;
    QCheckBox* chkFiltroGeracao;
    QGroupBox* grbGeracao;
    QDateEdit* dtGeracaoInicio;
    QDateEdit* dtGeracaoFinal;
    QCheckBox* chkbFiltroCliente;
    QGroupBox* grbCliente;
    TKxLocateCode* FK_CLIFORInicio;
    TKxLocateCode* FK_CLIFORFinal;
    TKxLocateCode* fk_serie;
    QComboBox* Ordem;
    QComboBox* TipoImpressao;
    QPushButton* btnSelecionar;
    QCheckBox* ChkImprimirRPS;
    QWidget* tbsNotasEmitir;
    TKxDbGrid* dbg;
    QPushButton* btTodas;
    QLineEdit* ProximaNota;
    QWidget* tbsImpressao;
    TKxDbGrid* dbgImpressa;
    QLabel* lblErro;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    QString Serie() const;
    qint64 Cliente(const char* campo) const;
    void Emite(qint64 chave);
    void MostraImpressas();

    TEscolha m_escolha;
    QString m_proximoNumero;
    QDate m_dataLimite;
    QString m_impressoraPadrao;
    QList<qint64> m_impressas;
    bool m_ativado = false;
    std::unique_ptr<TKxClientDataSet> m_registro;
    std::unique_ptr<TKxDataSet> m_notas;
    std::unique_ptr<TKxClientDataSet> m_copia;
    TKxDataSource* m_dsRegistro;
    TKxDataSource* m_dsNotas;
    TKxDataSource* m_dsImpressa;
};
