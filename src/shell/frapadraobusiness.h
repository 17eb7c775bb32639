#pragma once

#include "business.h"
#include "logkovahandle.h"

#include <QFrame>
#include <QPointer>

#include <optional>
#include <vector>

class QWidget;
class TKxClientDataSet;
class TKxConnection;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxToolNavigator;

// A detail grid of a child business object, with its own record navigator
// (following the master data set) and a panel for the descendants' edit
// controls. The child rows are saved with the parent object, by the parent's
// screen; the frame only asks before a delete and writes the data log.
class TfraPadraoBusiness : public QFrame {
    Q_OBJECT
public:
    explicit TfraPadraoBusiness(QWidget* owner = nullptr);
    ~TfraPadraoBusiness() override;

    TKxToolNavigator* ToolNavigator = nullptr;
    TKxDbGrid* kxdbgItens = nullptr;
    QWidget* pnlEdit = nullptr;
    TKxDataSource* ds = nullptr;

    TBusiness* Business() const { return m_business; }
    TKxClientDataSet* DataSetItens() const { return m_dataSetItens; }
    QWidget* FormErros() const { return m_formErros; }
    int UltimaOperacao() const { return m_ultimaOperacao; }

    // Binds the frame to the child object, its navigator following the master;
    // the child's errors are shown by the parent's screen.
    void SetBusiness(TBusiness* business, TKxDataSet* masterDataSet);
    // The child's errors shown on that form instead (a host other than the business screen).
    void SetFormErros(QWidget* form);

    virtual void ToolNavigatorBeforeManagerRec(int operation, bool& trap);
    virtual void ToolNavigatorAfterManagerRec(int operation, bool erroTrans);
    // Ctrl+Delete is swallowed (key set to 0): rows are deleted through the navigator only.
    virtual void kxdbgItensKeyDown(int& key, Qt::KeyboardModifiers shift);

    // Log rows of item operations not yet saved. On a business screen they
    // are written by the screen's save, in its transaction, so an item that is
    // never saved is never logged.
    void GravaLogPendente(TKxConnection* connection);
    void LimpaLogPendente() { m_logPendente.clear(); }
    int LogPendente() const { return int(m_logPendente.size()); }

protected:
    // After SetBusiness: descendants make their sub-frames and choose pages here.
    virtual void AfterSetBusiness();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString TabelaLog() const;

    QPointer<TBusiness> m_business;
    TKxClientDataSet* m_dataSetItens = nullptr;
    QPointer<QWidget> m_formErros;
    int m_ultimaOperacao = 0;
    std::vector<TLogKovaHandle::TLinha> m_logPendente;
    std::optional<TLogKovaHandle::TLinha> m_logExclusao;
};
