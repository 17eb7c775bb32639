#pragma once

#include "formpadraosql.h"
#include "kxvalues.h"

#include <QList>
#include <QPair>
#include <QStringList>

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

protected:
    static QString Formata(const TKxDecimal& valor);

    // The title's data set and its source; the subclass sets them first.
    void DefineDados(TKxDataSet* titulo, TKxDataSource* fonte);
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
    QString m_consulta;
    QList<QPair<QCheckBox*, QString>> m_situacoes;
};
