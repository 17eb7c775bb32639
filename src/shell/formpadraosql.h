#pragma once

#include "formpadraogeral.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <exception>
#include <memory>

class QAction;
class QMenu;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TBusiness;
class TKxClientDataSet;
class TKxDataSet;
class TKxLocateCode;
class TKxToolNavigator;
class TLookUpForm;

// The vertical layout of a screen page, made when the page has none yet;
// nullptr when the page already holds a layout of another kind.
QVBoxLayout* KxLayoutDaPagina(QWidget* page);

// The base of every register screen: a search page and a data page, the
// record navigator ToolNavigator1 with the record and item actions on F2 to
// F6 and Shift+F2 to Shift+F6, report printing and a standard query through the
// report generator, a data-log button on every navigator, the closing-date
// guard on every change, and a capture mode in which the screen serves a code
// lookup as its register screen and hands back the chosen key.
//
// The user's rights (characters 1 to 3 of Direitos) and the closing-date guard
// hold for every navigator of the screen, the item navigators included. The
// screen is freed on close by whoever shows it (the form launcher).
class TFormPadraoSql : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TFormPadraoSql(QWidget* parent = nullptr);
    ~TFormPadraoSql() override;

    // --- design
    QTabWidget* KxPageControl = nullptr;
    QWidget* KxPagPesquisa = nullptr;
    QWidget* KxPagDados = nullptr;
    TKxToolNavigator* ToolNavigator1 = nullptr;
    QAction* tbSep1 = nullptr;
    QAction* TbPrint = nullptr;
    QAction* TbSep2 = nullptr;
    QAction* TbCalc = nullptr;
    QAction* TbCalend = nullptr;
    QAction* ToolButton2 = nullptr;
    QAction* btnConsulta = nullptr;
    QMenu* PopupMenuForm = nullptr;
    QMenu* PopupRelat = nullptr;
    QAction* Gerarumrelatrio1 = nullptr;
    QAction* Definirgruposparaesteformulrio1 = nullptr;
    QMenu* PopupCons = nullptr;

    QAction* actCapturar = nullptr;
    QAction* actManutCons = nullptr;
    QAction* actNovo = nullptr;
    QAction* actEditar = nullptr;
    QAction* actDeletar = nullptr;
    QAction* actGravar = nullptr;
    QAction* actCancelar = nullptr;
    QAction* actNovoItem = nullptr;
    QAction* actEditarItem = nullptr;
    QAction* actDeletarItem = nullptr;
    QAction* actGravarItem = nullptr;
    QAction* actCancelarItem = nullptr;
    QAction* actNextTabSheet = nullptr;
    QAction* actPriorTabSheet = nullptr;

    // --- state
    bool TemNavegadorItens() const { return m_temNavegadorItens; }
    bool ModoCaptura() const { return m_modoCaptura; }
    // Capture mode: actCapturar visible and enabled exactly when on.
    void SetModoCaptura(bool value);
    QString FiltroAdicional() const { return m_filtroAdicional; }
    void SetFiltroAdicional(const QString& value) { m_filtroAdicional = value; }
    // The code lookup the screen serves in capture mode (the key itself goes
    // through TKxLocateCode::SetValorRetorno).
    TKxLocateCode* LocateCode() const;
    void SetLocateCode(TKxLocateCode* value);
    bool InclusaoPendente() const { return m_inclusaoPendente; }
    void SetInclusaoPendente(bool value) { m_inclusaoPendente = value; }
    QWidget* QueryBrowser() const { return m_queryBrowser; }
    bool MenuConsultasMontado() const { return m_menuConsultasMontado; }
    void SetMenuConsultasMontado(bool value) { m_menuConsultasMontado = value; }
    // Menu item of PopupCons and the stored query it stands for.
    const QList<QPair<QAction*, QString>>& ConsultasMenu() const { return m_consultasMenu; }
    // 1 Novo, 2 Editar, 3 Deletar; 0 before the first operation (logged as an insertion).
    int UltimaOperacao() const { return m_ultimaOperacao; }
    void SetUltimaOperacao(int value) { m_ultimaOperacao = value; }
    // The table the data log is written and read under; "" is the data set's own.
    QString TabelaLog() const { return m_tabelaLog; }
    void SetTabelaLog(const QString& value) { m_tabelaLog = value; }

    // --- operations
    // After the standard-query frame was made and placed: for descendants.
    virtual void QueryBrowserCreated(QWidget* browser);
    void ShowValidationErrors(TBusiness* business);
    // The first navigator other than ToolNavigator1 (frames included), or nil.
    TKxToolNavigator* FindItemNavigator(bool onlyFocusable) const;
    // Every navigator of the screen other than ToolNavigator1, in creation order.
    QList<TKxToolNavigator*> NavegadoresItens() const;
    // The navigators whose data set holds an edit not saved yet: items first,
    // ToolNavigator1 last, the order a save takes.
    QList<TKxToolNavigator*> NavegadoresEditando() const;
    // Saves those edits as Gravar does; false when one is still in edit after
    // it (the failure was shown).
    bool GravaEdicoes();
    // Drops those edits as Cancelar does, without asking again: the user
    // already chose "Descartar".
    void DescartaEdicoes();
    // The closing-date check of a change about to be made to the current
    // record of dataSet: true when allowed. Shows the refusal. Only a screen
    // opened through an action applies it.
    bool VerificaFechamento(TKxClientDataSet* dataSet);
    // The data page is the current one.
    bool PaginaDadosAtual() const;

    // --- handlers (descendants call these first from their own)
    virtual void KxPagPesquisaShow();
    virtual void KxPagDadosShow();
    virtual void KxPageControlChange();
    // Whether the page may change now; the base always allows it.
    virtual bool KxPageControlChanging();
    virtual void ToolNavigator1BeforeManagerRec(int operation, bool& trap);
    virtual void ToolNavigator1AfterManagerRec(int operation, bool erroTrans);
    void Escolhe(TLookUpForm* sender);
    void AtualizaAcoes();
    void actCapturarExecute();
    void actManutConsExecute();
    void ClicaNavegador(QAction* action);
    void ClicaNavegadorItens(QAction* action);
    void actNextTabSheetExecute() { MudaPagina(true); }
    void actPriorTabSheetExecute() { MudaPagina(false); }
    void TbPrintClick();
    void Definirgruposparaesteformulrio1Click();
    void btnConsultaClick();
    void FechaConsulta();
    void PopupConsPopup();
    void EscolheConsulta(QAction* item);
    // The data log of a navigator's current record.
    void MostraLogDados(TKxToolNavigator* navigator);
    // The "LogView" button added to a navigator, or nil.
    static QAction* BotaoLogView(TKxToolNavigator* navigator);

protected:
    // The current page, by code: the page handlers' failures reach the caller.
    void SetPaginaAtiva(int index);
    // Notes Novo, Editar and Deletar for the data log.
    void AnotaOperacao(int operation);
    // Before a delete: the record as stored, so that its log names it.
    void GuardaRegistroExcluido(TKxDataSet* dataSet, const QString& tableName);
    // Writes the data log of the operation just saved (inside its transaction).
    void GravaLogDados(TKxDataSet* dataSet, int operation, const QString& tableName);

    // Whether the screen may close now: a record being edited is saved or
    // dropped as the user answers; a failure is shown and keeps it open.
    bool PermiteFechar();

    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    // Every activation: the user's rights to every navigator.
    virtual void FormActivate();
    void FormKeyPress(int& key, Qt::KeyboardModifiers shift) override;
    bool event(QEvent* event) override;

private:
    QAction* NovaAcao(const QString& name, const QString& caption, const QString& hint,
                      const QKeySequence& shortcut, int tag);
    void CriaLayout();
    void CriaAcoes();
    void PreparaNavegadores();
    void PreparaNavegador(TKxToolNavigator* navigator);
    void AplicaDireitos();
    void AplicaDireitosItens(TKxToolNavigator* navigator);
    bool PermiteOperacao(int operation) const;
    void GuardaItens(TKxToolNavigator* navigator, int operation, bool& trap);
    bool GravaPendentesItens();
    void MudaPagina(bool next);
    void PaginaMudou(int index);
    void LimpaConsultasMenu();
    TKxClientDataSet* DataSetPrincipal() const;

    bool m_temNavegadorItens = false;
    bool m_modoCaptura = false;
    QString m_filtroAdicional;
    QPointer<QObject> m_locateCode;
    bool m_inclusaoPendente = false;
    QPointer<QWidget> m_queryBrowser;
    QList<QPair<QAction*, QString>> m_consultasMenu;
    bool m_menuConsultasMontado = false;
    int m_ultimaOperacao = 0;
    QString m_tabelaLog;
    int m_paginaAnterior = 0;
    bool m_revertendoPagina = false;
    bool m_primeiraPagina = true;
    bool m_paginaPorCodigo = false;
    std::exception_ptr m_erroPagina;
    // Rights of the user over the item navigators, shared with their button guards.
    std::shared_ptr<QString> m_direitosItens;
    std::unique_ptr<TKxDataSet> m_registroExcluido;
};
