#pragma once

#include "msgstack.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class TERPInfo;
class TKxConnection;
class TKxDataSet;

// The main data module: the first object the program creates. It owns the
// company connection that becomes the default connection, the actions that
// open every screen (their names are the activities' nicknames), the message
// stack through which screens hand objects to each other, the scratch queries
// and the shared set of the user's companies.
//
// Actions are made from the action catalogue: one for each screen registered
// in the screen registry (and for the groups, modules and "Sair"); a screen
// that is not built has no action. Every action that opens a screen checks
// the user's right first.
class TDM final : public QObject {
    Q_OBJECT
public:
    // Nil: a connection of its own, made the default connection.
    explicit TDM(TKxConnection* connection = nullptr, QObject* owner = nullptr);
    ~TDM() override;

    TKxConnection* Empresas() const { return m_empresas; }
    TMsgStack* MsgStack() const { return m_msgStack.get(); }
    TKxDataSet* qGeral() const { return m_qGeral; }
    TKxDataSet* ADOGeral() const { return m_adoGeral; }
    // The user's companies, loaded by the form launcher.
    TKxDataSet* qSelEmpresa() const { return m_qSelEmpresa; }

    // Makes the actions again from the catalogue and the screens registered now.
    void CriaAcoes();
    const QList<QAction*>& Acoes() const { return m_acoes; }
    // The action of that name, without regard to case; nil when none.
    QAction* FindAction(const QString& name) const;
    // Runs an action's handler for a sender (the action itself, or the edit
    // whose action it is). False when the action has no handler.
    bool Executa(QAction* action, QObject* sender);

    static TERPInfo* GetERPInfo();
    // Next key of the table or generator, distributed across databases.
    static qint64 GenID(const QString& name);
    static QString GetMascaraValor();
    static QString GetMascaraQuantidade();
    static QString GetMascaraDecimal();

private:
    using THandler = std::function<void(QObject* sender)>;
    QAction* NovaAcao(const QString& name, const QString& caption, bool visible, int image);
    void AdicionaHandler(QAction* action, THandler handler);

    TKxConnection* m_empresas;
    std::unique_ptr<TMsgStack> m_msgStack;
    TKxDataSet* m_qGeral;
    TKxDataSet* m_adoGeral;
    TKxDataSet* m_qSelEmpresa;
    QList<QAction*> m_acoes;
    QHash<QAction*, THandler> m_handlers;
};

// The program's main data module; nil before it is created.
TDM* DM();
