#pragma once

#include "kxdataset.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QToolBar>

#include <functional>
#include <memory>

class QAction;
class TKxDataSource;
class TFbTransaction;

// Operation codes of the navigator's buttons, handed to the screens' events.
enum TKxNavigatorOperation {
    kxNavNone = 0,
    kxNavNovo = 1,
    kxNavEditar = 2,
    kxNavDeletar = 3,
    kxNavGravar = 4,
    kxNavCancelar = 5
};

// Fixed indexes in the button list; other code clicks them by index.
enum TKxNavigatorButton {
    nbNovo = 0,
    nbEditar = 1,
    nbDeletar = 2,
    nbDivider1 = 3,
    nbGravar = 4,
    nbCancelar = 5,
    nbDivider2 = 6,
    nbPrimeiro = 7,
    nbAnterior = 8,
    nbProximo = 9,
    nbUltimo = 10
};

// The toolbar with which every register screen inserts, edits, deletes, saves
// and cancels the records of its data set and moves between them. Buttons follow
// the data set's state and the user's rights (or the master's state, for a
// detail); save and delete may run in a transaction of the data set's connection.
class TKxToolNavigator : public QToolBar {
    Q_OBJECT
public:
    explicit TKxToolNavigator(QWidget* parent = nullptr);
    ~TKxToolNavigator() override;

    TKxDataSet* KxDataSet() const { return m_kxDataSet; }
    void SetKxDataSet(TKxDataSet* value);
    TKxClientDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TKxClientDataSet* value);
    TKxDataSet* DataSetDBMestre() const { return m_master; }
    void SetDataSetDBMestre(TKxDataSet* value);

    bool ActionCommit = false;
    bool ActiveUpRelation = false;  // kept for the screens; no behaviour here
    bool ShowNavigator() const { return m_showNavigator; }
    void SetShowNavigator(bool value);

    QString Direitos() const { return m_direitos; }
    void SetDireitos(const QString& rights);
    bool PodeIncluir() const { return m_canInsert; }
    bool PodeAlterar() const { return m_canEdit; }
    bool PodeExcluir() const { return m_canDelete; }
    bool Interrompido() const { return m_interrupted; }
    int UltimaOperacao() const { return m_lastOperation; }

    // The button list, dividers included, in toolbar order.
    int ButtonCount() const { return m_buttons.size(); }
    QAction* Buttons(int index) const;
    // Appends a further button after all the others.
    void AddButton(QAction* button);
    // Icons of the buttons, by their image index.
    void SetImageList(const QList<QIcon>& images);

    // Runs a button as a click does; failures reach the caller. A click on the
    // toolbar itself goes through here and shows the failure instead.
    void ButtonClick(QAction* button);
    void ButtonClick(int index) { ButtonClick(Buttons(index)); }
    // Cancelar without its question: the user already chose to drop the edit
    // (closing the program, "Descartar").
    void CancelaSemPerguntar();
    void UpdateButtons(bool disableAll = false);

    // A register screen on its search page, with no record open: "Novo" stays
    // offered there (as the rights allow) and a click hands over to
    // NovoForaDosDados, which opens the record page and inserts there.
    std::function<bool()> ForaDosDados;
    std::function<void()> NovoForaDosDados;

    // Sender: the operation code; Trap false stops the operation.
    std::function<void(int operation, bool& trap)> OnBeforeManagerRec;
    // Told after operations 1 to 5. With ActionCommit the transaction of a save
    // or delete is still open here; whatever the handler leaves open is
    // committed when it returns (rolled back when it raises).
    std::function<void(int operation, bool erroTrans)> OnAfterManagerRec;
    // After every change of the current record, with 0.
    std::function<void(int sender)> OnAfterNavigator;
    std::function<void(int sender, bool& trap)> OnBeforeNavigator;  // never fired
    std::function<void(TKxToolNavigator* sender)> OnStateChange;

protected:
    void DeleteRecord();
    void PostRecord();

private:
    class TWatcher;
    TKxClientDataSet* Bound() const;
    void AttachSource();
    // Watches the bound data set and the master, so that either may die first.
    void Watch(TKxClientDataSet* previous, TKxClientDataSet* next);
    void DataSetDestroyed(TKxClientDataSet* dataSet);
    void ApplyMasterRule();
    void UpdateRightsFlags();
    void PublishRights();
    void OperationClicked(QAction* button);
    TKxConnection* TransactionConnection() const;
    // Finishes a transaction the navigator started and someone left open.
    void FinishTransaction(TKxConnection* connection, TFbTransaction* started, bool commit);
    void ReturnToEdit();

    std::unique_ptr<TWatcher> m_watcher;
    QList<QAction*> m_buttons;
    QList<QIcon> m_images;
    QPointer<TKxDataSet> m_kxDataSet;
    TKxClientDataSet* m_dataSet = nullptr;
    QPointer<TKxDataSet> m_master;
    // The same two as data sets, taken while they were whole, so that a dying
    // one is recognised by its address alone.
    TKxClientDataSet* m_kxClient = nullptr;
    TKxClientDataSet* m_masterClient = nullptr;
    TKxDataSource* m_source = nullptr;
    TKxDataSource* m_masterSource = nullptr;
    bool m_showNavigator = true;
    QString m_direitos = QStringLiteral("1111");
    bool m_canInsert = true;
    bool m_canEdit = true;
    bool m_canDelete = true;
    bool m_interrupted = false;
    bool m_semPergunta = false;
    bool m_errorFlag = false;
    int m_lastOperation = 0;
    // The transaction a save or delete left open for OnAfterManagerRec.
    TFbTransaction* m_openTransaction = nullptr;
    // Puts the screen back when that transaction is rolled back after all.
    std::function<void()> m_undoScreen;
    // Frees what the undo keeps, once the click is over.
    std::function<void()> m_endScreen;
};

// Error texts of a refused delete, as the screens show them.
QString KxTranslateDeleteError(const QString& message);
