#pragma once

#include "formpadraosql.h"
#include "kxvalues.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QTabWidget;
class TEnvironmentPesist;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;
class TLabelDBEdit;
class TLookUpForm;
class TmanApropFinanRateio;
class TmanFollowUp;
class TmanImpostoRateio;
class TmanLog;
struct TSqlComando;

// The register screen a receivable and a payable title share: the search by
// situation (whose boxes each user keeps), the interest and fine fields with
// their rules, the detail tabs (apportionment, taxes, write-offs, follow-up,
// traceability, history) and the apportionment total check. The subclass
// owns the title and its data set, lays out its own fields and says, through
// the steps below, what differs.
class TmanTitulo : public TFormPadraoSql {
    Q_OBJECT
public:
    // consulta: the first parameter of the message that opens one title alone
    // ("CONSULTACPAGAR").
    TmanTitulo(const QString& consulta, QWidget* parent);
    ~TmanTitulo() override;

    // --- search
    TLookUpForm* LookUpForm;
    QCheckBox* cbStatusAberto;
    QCheckBox* cbStatusRecebido;
    QCheckBox* cbStatusCancelado;

    // --- data
    QWidget* pnlEdit;
    QTabWidget* KxPageControl2;
    QWidget* tsGeral;
    QWidget* tsAcresDeduc;
    QWidget* tsRateio;
    QWidget* tsImpostos;
    QWidget* tsBaixas;
    QWidget* tsFollowup;
    QWidget* tsRastreabilidade;
    QWidget* tsHistorico;
    QLineEdit* edtMesAno;
    // The fields both titles have, made by CriaCampos.
    TLabelDBEdit* NUMDOCTO = nullptr;
    TLabelDBEdit* Descricao = nullptr;
    TLabelDBEdit* DOCTOINTERNO = nullptr;
    TKxLocateCode* FK_TIPODOC = nullptr;
    TKxLocateCode* FK_SITUACAO = nullptr;
    TKxLocateCode* FK_Indice = nullptr;
    TKxLocateCode* FK_CliFor = nullptr;
    TLabelDBEdit* VALOROUTROSACRES = nullptr;
    TLabelDBEdit* DESCRICAOACRES = nullptr;
    TLabelDBEdit* VALORDESCONTO = nullptr;
    TLabelDBEdit* DTDESCANTECIPATE = nullptr;
    TLabelDBEdit* VALOROUTRASDEDUC = nullptr;
    TLabelDBEdit* DESCRICAODEDUC = nullptr;
    TLabelDBEdit* ValorParcela = nullptr;
    TLabelDBEdit* DTEMISSAO = nullptr;
    TLabelDBEdit* DtVencimento = nullptr;
    TLabelDBEdit* DtLiquidacao = nullptr;
    // The amounts worked out of the title (MostraValores), read-only.
    QLineEdit* edtJurosAtraso = nullptr;
    QLineEdit* edtMultaAtraso = nullptr;
    QLineEdit* edtValorLiquidoPrevisto = nullptr;
    QLineEdit* edtSaldoCorrigido = nullptr;
    QComboBox* TipoJurosApartir;
    TLabelDBEdit* DtJurosApartir;
    TLabelDBEdit* PercJurosApartir;
    TLabelDBEdit* ValorMultaApartir;
    TLabelDBEdit* DtMultaApartir;
    QLineEdit* edtPercMulta;
    TmanApropFinanRateio* fraRateio;
    TmanImpostoRateio* fraImpostos;
    TmanLog* fraLog;
    TmanFollowUp* fraFollowUp;
    TKxDbGrid* dbgRastreabilidade;
    TKxDataSet* qRastreabilidade;

    qint64 Chave() const { return m_chave.toLongLong(); }
    bool EmEdicao() const;
    // The apportionment check; false after its message.
    virtual bool ValidaRateio() = 0;
    // The whole record's checks; false when the user must fix something.
    virtual bool ValidaDados() = 0;
    // The common start of a change of situation: apportionment and record checks.
    bool PodeMudarSituacao() { return ValidaRateio() && ValidaDados(); }
    // False, after its message, while the title being entered is not saved:
    // it cannot be written off yet.
    bool TituloGravado() const;

    // --- field rules
    virtual void PercJurosApartirExit() = 0;
    virtual void ValorMultaApartirExit() = 0;
    // Leaving "% Multa": over 100 is refused; empty or zero clears the fine.
    void PercMultaExit();

    void PopMessage(const TMsgObject& object, const TParamsArray& params) override;
    bool KxPageControlChanging() override;
    // The navigator's steps go to AntesDeOperar and AposOperar, unless the
    // base refused the operation or its transaction failed.
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

    // The fine as a percentage of the instalment ("0,00" without either);
    // empty without a title.
    QString PercentualMulta() const;

    // The origin and key of the traceability row chosen; false for none.
    bool OrigemRastreada(int& origem, qint64& chave) const;

    // Runs a handler of a control of the screen or its actions; its failure
    // is shown (a silent abort shows nothing) and goes no further.
    template <class F>
    static void Protegido(F&& acao)
    {
        try {
            acao();
        } catch (...) {
            MostraErro(std::current_exception());
        }
    }
    static void MostraErro(std::exception_ptr erro);
    // Hands the key to the screen named, for when it opens.
    static void PostaMensagem(const QString& tela, const QString& texto, qint64 chave);

    // --- what the title actions of both sides share
    // Runs an action of the main data module by name; modal: with the hint
    // "MODAL". The hint and the tag (the action's "Tag") hold only for the
    // time of the call. False when the action does not exist here.
    static bool ExecutaAcao(const QString& nome, bool modal, const QVariant& tag = QVariant());
    // Where the document behind a traceability row opens: the message for its
    // screen (none: the key goes in the action's Tag) and the action that
    // opens it (none: the message alone).
    struct TDestinoRastreado {
        int Origem;
        const char* Tela;
        const char* Texto;
        const char* Acao;
    };
    // Opens the document of the current traceability row by the table; false
    // after "Documento não localizado !" when the table has no row for its
    // origin or the row's action is not in this installation.
    bool AbreDocumentoRastreado(std::initializer_list<TDestinoRastreado> destinos);
    // A change of the title's situation from question to commit in one
    // transaction; an error reopens the title (recarrega) and comes back as a
    // refusal: `contexto` and the error's text.
    static void MudaSituacao(const std::function<void()>& mudanca, const std::function<void()>& recarrega,
                             const QString& contexto);
    // The advance balance of the title's client or supplier ("C", "F").
    void ConsultaAdiantamentos(const QString& tipoCliFor);
    // The register of the title's client or supplier ("CLIENTES", "FORNECEDORES").
    void ConsultaCliFor(const QString& texto);

protected:
    static QString Formata(const TKxDecimal& valor);

    // The title's data set and its source, its table ("FinCPag"), the column
    // its details point to it by ("FK_CPag") and its key; the subclass sets
    // them first.
    void DefineDados(TKxDataSet* titulo, TKxDataSource* fonte, const QString& tabela, const QString& campoFK,
                     const QString& chave);
    // The client or supplier of the title: its caption and search fields.
    struct TCliForTela {
        QString Caption;
        const char* Busca;
    };
    // Makes the fields named (the members above), bound to the title, in the
    // order given: the order Tab and Enter follow on the page.
    void CriaCampos(QWidget* pai, std::initializer_list<const char*> nomes, const TCliForTela& cliFor = {});
    // Places each control at its row and column of the grid.
    struct TPosicao {
        QWidget* Controle;
        int Linha;
        int Coluna;
        int Colunas = 1;
    };
    static void Dispoe(QGridLayout* grid, std::initializer_list<TPosicao> posicoes);
    // The interest, fine, corrected balance, net value and balance (saldo) shown.
    void MostraValores(const TKxDecimal& juros, const TKxDecimal& multa, const TKxDecimal& saldo,
                       const TKxDecimal& liquido, QLineEdit* saldoEdit);
    // The reference month of the title shown ("MM/yyyy"), empty without one.
    void MostraMesAno();
    // Points the apportionment and tax frames at the title (its key and
    // value), by the side's tables; the caller loads them.
    void ApontaRateioImpostos(qint64 chave, const TKxDecimal& valor, const QString& tipoApropriacao);

    // The search page: the lookup, the situation boxes ("Aberto", "Recebido",
    // "Cancelado" and the others given, with the names their state is kept
    // under) after an optional caption. The boxes made for the others.
    QList<QCheckBox*> CriaPesquisa(const QString& rotulo, const QList<QPair<QString, QString>>& outras);
    TLabelDBEdit* Edit(QWidget* pai, const char* nome, const QString& caption, const char* campo);
    static TKxLocateCode* Localiza(TKxDataSource* ds, QWidget* pai, const char* nome, const QString& caption,
                                   const char* tabela, const char* chave, const char* busca, const char* campo);
    static QLineEdit* Mostra(QWidget* pai, QGridLayout* grid, const char* nome, const QString& caption, int l,
                             int c);
    // The interest and fine fields on the page given, in rows 0 to 4 of its grid.
    QGridLayout* CriaEncargos(QWidget* pagina);
    // The detail tabs on KxPageControl2 and their frames; baixas names the
    // write-off tab, whose frame the subclass makes in CriaBaixas.
    void CriaAbas(const QString& baixas, const QString& tabelaOcorrencia, const QString& campoOcorrencia);
    virtual void CriaBaixas() = 0;
    // Puts the statement into the lookup, its parameters as keys.
    void AplicaPesquisa(const TSqlComando& sql);

    // --- steps of the subclass
    // The search's statement into the lookup.
    virtual void Pesquisa() = 0;
    // A situation box was clicked.
    virtual void SituacaoMarcada() = 0;
    // The user's rights on the actions, read when the screen shows.
    virtual void AtualizaAcoes() = 0;
    // The navigator goes on only while trap stays set.
    virtual void AntesDeOperar(int operation, bool& trap) = 0;
    virtual void AposOperar(int operation) = 0;

    static bool TemAcesso(const QString& apelido);
    // Origins whose titles another document generated: their value and dates
    // are that document's.
    static bool OrigemGerada(int origem);

    // Over 100 is refused with its message (false).
    bool PercJurosValido(const TKxDecimal& perc);
    // Interest from the day after the due date, or none with no percentage.
    void AjustaDataJuros(const TKxDecimal& perc);
    // The title's value against the apportionment; false after its message.
    bool ConfereRateio(const QString& excesso);
    // Rows begun in the frames and left without their key are dropped.
    void DescartaLinhasSemChave(bool chaveZero);
    // The reference month from the issue date, on a new title or when empty.
    void MesAnoDaEmissao(int operation);
    // The reference month typed ("MM/yyyy") into MESREF and ANOREF.
    void GravaMesAno();

    TKxDecimal ValorCampo(const char* campo) const;
    void Seta(const char* campo, const QVariant& valor);

    void FormShow() override;
    void FormDestroy() override;
    void closeEvent(QCloseEvent* event) override;

    TKxDataSet* m_qTitulo = nullptr;
    TKxDataSource* m_dsTitulo = nullptr;
    TEnvironmentPesist* m_ambiente = nullptr;
    QString m_chave = QStringLiteral("-1");
    bool m_somenteTitulo = false;
    bool m_pesquisaFeita = false;

private:
    // The side's tables for the apportionment and tax frames ("FinCPag", "FK_CPag", "PK_CPAG").
    struct TTabelasTitulo {
        QString Titulo;
        QString CampoFK;
        QString Chave;
    };
    TTabelasTitulo m_tabelas;
    QString m_consulta;
    QList<QPair<QCheckBox*, QString>> m_situacoes;
};
