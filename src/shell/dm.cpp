/*
 * Sets up the program's central data module and the actions that open its screens. The constructor
 * adopts or creates the company connection, builds three scratch queries on it and the message
 * stack, and registers itself as the instance that DM() returns. It then fills the action list
 * from the action catalogue. Each catalogue row gives at most one QAction. An action that opens
 * something gets a handler stored in m_handlers and wired to triggered, and Executa looks that
 * handler up and runs it through KxProtege. Special rows are told apart by name, and most of their
 * handlers check the user's right through TemDireito before opening anything.
 */
#include "dm.h"

#include "actioncatalogue.h"
#include "checkacess.h"
#include "config.h"
#include "cooperador.h"
#include "empresa.h"
#include "dcmetamanager.h"
#include "formlauncher.h"
#include "formpadraogeral.h"
#include "frmkovabrowser.h"
#include "kovaini.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "manchaveconsultor.h"
#include "mandomain.h"
#include "runtimeinfo.h"
#include "screenregistry.h"
#include "tmain.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace dm {

// A function-local static, so the pointer exists before any TDM is built; returning a reference
// lets the constructor and destructor set and clear it through the same call.
TDM*& Instance()
{
    static TDM* instance = nullptr;
    return instance;
}

// Every scratch query is made the same way: owned by owner (so freed with it), named, bound to the
// given connection, with upper-case commands and the refresh cache off.
TKxDataSet* NovaQuery(TKxConnection* connection, QObject* owner, const QString& name)
{
    auto* query = new TKxDataSet(owner);
    query->setObjectName(name);
    query->SetConnection(connection);
    query->SetCommandUpperCase(true);
    query->SetRefreshCache(false);
    return query;
}

// Screens opened without the launcher still check the user's right to the action.
bool TemDireito(QAction* action)
{
    // Administrators skip the per-action check; every other user goes through
    // VerificaAcessoFormulario for this action.
    if (GetCooperador()->IsAdmin())
        return true;
    return VerificaAcessoFormulario(action);
}

// A screen shown modally outside the launcher, freed afterwards.
void AbreModalDireto(const QString& formClass, QAction* action)
{
    // The right is checked before the registry lookup; a refused right or an unregistered class
    // returns without a message.
    if (!TemDireito(action))
        return;
    const TScreenRegistry::TEntry* entry = TScreenRegistry::Find(formClass);
    if (!entry)
        return;
    // Held with no parent in a unique_ptr, so the screen is deleted when this function returns; a
    // screen that is not a QDialog is created and freed without ever being shown.
    std::unique_ptr<QWidget> screen(entry->Create(nullptr));
    // CreateForm runs only for screens derived from TFormPadraoGeral, and always before the modal
    // run.
    if (auto* form = qobject_cast<TFormPadraoGeral*>(screen.get()))
        form->CreateForm();
    if (auto* dialog = qobject_cast<QDialog*>(screen.get()))
        KxExecModal(dialog);
}

// The web service-order system's page for the session company and the user.
QUrl EnderecoOsWeb()
{
    QString cnpj;
    // Only EKxError is caught, leaving the CNPJ empty and passed on as such; any other exception
    // propagates to the caller.
    try {
        cnpj = RunTimeInfo()->GetSession()->GetEmpresa()->GetFieldAsString(TEmpresa::CNPJ);
    } catch (const EKxError&) {
        // No company loaded: the web system asks for it.
    }
    // The base address comes from the KovaWeb key of the ini's general section and is passed to
    // TFrmKovaBrowser together with the CNPJ and the user's login.
    return TFrmKovaBrowser::EnderecoOsWeb(TKovaIni::ReadValue(TKovaIni::SecaoGeral, QStringLiteral("KovaWeb")), cnpj,
                                          GetCooperador()->Login());
}

} // namespace dm

TDM* DM()
{
    // Null before a TDM is constructed and after the registered one is destroyed.
    return dm::Instance();
}

TDM::TDM(TKxConnection* connection, QObject* owner)
    : QObject(owner)
    , m_empresas(connection)
    , m_msgStack(std::make_unique<TMsgStack>())
{
    setObjectName(QStringLiteral("DM"));
    // With no connection passed in, the module makes its own, owns it and sets it as the default;
    // a connection passed in is used as given and is not made the default here.
    if (!m_empresas) {
        m_empresas = new TKxConnection(this);
        m_empresas->setObjectName(QStringLiteral("Empresas"));
        m_empresas->SetServerType(KxConFireBiard);
        TKxConnection::SetDefault(m_empresas);
    }
    // Closed until the login fills its settings.
    if (!connection)
        m_empresas->SetConnected(false);
    // The queries come after m_empresas is settled, because each one binds to it when it is
    // created.
    m_qGeral = dm::NovaQuery(m_empresas, this, QStringLiteral("qGeral"));
    m_adoGeral = dm::NovaQuery(m_empresas, this, QStringLiteral("ADOGeral"));
    m_qSelEmpresa = dm::NovaQuery(m_empresas, this, QStringLiteral("qSelEmpresa"));
    // A later TDM replaces this one as the instance; the destructor clears the registration only
    // if it still points here.
    dm::Instance() = this;
    // The hook reads DM() at call time, so screens get null rather than a freed stack once no
    // module is registered.
    TFormPadraoGeral::PilhaMensagens = [] { return DM() ? DM()->MsgStack() : nullptr; };
    CriaAcoes();
}

TDM::~TDM()
{
    // A module that has already been replaced must not clear its successor's registration or hook.
    if (dm::Instance() == this) {
        dm::Instance() = nullptr;
        TFormPadraoGeral::PilhaMensagens = nullptr;
    }
}

QAction* TDM::NovaAcao(const QString& name, const QString& caption, bool visible, int image)
{
    auto* action = new QAction(this);
    action->setObjectName(name);
    // The caption falls back to the name when the catalogue gives none; a negative image sets no
    // ImageIndex property.
    action->setText(caption.isEmpty() ? name : caption);
    action->setVisible(visible);
    if (image >= 0)
        action->setProperty("ImageIndex", image);
    // Every action made here goes into m_acoes, which is the list FindAction searches and
    // CriaAcoes frees.
    m_acoes.append(action);
    return action;
}

void TDM::AdicionaHandler(QAction* action, THandler handler)
{
    // insert replaces any earlier handler for the same action. The triggered connection passes the
    // action itself as the sender, and this module is the context object, so the connection ends
    // with it.
    m_handlers.insert(action, handler);
    connect(action, &QAction::triggered, this, [this, action] { Executa(action, action); });
}

void TDM::CriaAcoes()
{
    // Every earlier action is deleted and its handler forgotten, so any action pointer fetched
    // before a rebuild must be fetched again.
    qDeleteAll(m_acoes);
    m_acoes.clear();
    m_handlers.clear();
    // Each row gives at most one action; its kind comes from Tipo and, for special rows, from the
    // name.
    for (const TAcaoCatalogo& row : CatalogoAcoes()) {
        const QString name = QString::fromLatin1(row.Name);
        const QString caption = QString::fromUtf8(row.Caption);
        const QString formClass = QString::fromLatin1(row.FormClass);
        switch (row.Tipo) {
        case TTipoAcao::Modulo: {
            QAction* action = NovaAcao(name, caption, row.Visible, row.Image);
            action->setCheckable(true);  // one module checked at a time (the main window groups them)
            break;
        }
        case TTipoAcao::Grupo:
            NovaAcao(name, caption, row.Visible, row.Image);
            break;
        case TTipoAcao::Formulario:
            // A form row whose screen class is not registered gets no action at all, so FindAction
            // cannot find it and it cannot reach a menu.
            if (TScreenRegistry::IsRegistered(formClass)) {
                QAction* action = NovaAcao(name, caption, row.Visible, row.Image);
                AdicionaHandler(action, [formClass](QObject* sender) { AbreFormulario(formClass, sender); });
            }
            break;
        case TTipoAcao::Vazia:
            // Opens nothing: no action, so no menu leaf leads nowhere.
            break;
        case TTipoAcao::Especial:
            if (name == QLatin1String("ACTSAI")) {
                QAction* action = NovaAcao(name, caption, row.Visible, row.Image);
                // Quits the application without any right check.
                AdicionaHandler(action, [](QObject*) { QApplication::quit(); });
            } else if (name == QLatin1String("actTrocarEmpresa")) {
                // What the side panel's company label does. Later: the menus
                // are rebuilt, the menu that holds this entry among them.
                QAction* action = NovaAcao(name, caption, row.Visible, row.Image);
                AdicionaHandler(action, [](QObject*) {
                    // The zero-delay timer lets this handler return before TrocaEmpresa runs.
                    // TMain::Instance is read only then, and when it is null nothing happens.
                    QTimer::singleShot(0, qApp, [] {
                        if (TMain* main = TMain::Instance())
                            main->TrocaEmpresa();
                    });
                });
            } else if (name == QLatin1String("actCartaCorrecao") || name == QLatin1String("actCartaCorrecaoE")) {
                if (!TScreenRegistry::IsRegistered(formClass))
                    break;
                // The suffix chooses the parameter: "actCartaCorrecaoE" ends in 'E' and gives
                // ENTRADA, while "actCartaCorrecao" ends in 'o' and gives SAIDA.
                const QString param = name.endsWith(QLatin1Char('E')) ? QStringLiteral("ENTRADA") : QStringLiteral("SAIDA");
                QAction* action = NovaAcao(name, caption, row.Visible, row.Image);
                AdicionaHandler(action, [this, formClass, param](QObject* sender) {
                    // The parameter is pushed on the message stack under FrmCartaCorrecaoN, tied
                    // to the sender, before the screen is opened.
                    m_msgStack->Push(TMsgObject(sender), QStringLiteral("FrmCartaCorrecaoN"), {param});
                    AbreFormulario(formClass, sender);
                });
            } else if (name == QLatin1String("actEnviaNFSeCubatao")) {
                const QString abrasf = QStringLiteral("TFrmNFSeAbrasf");
                const QString cubatao = QStringLiteral("TFrmNFSeCubataoNNF");
                // Both screen classes must be registered; if either is missing, the action is not
                // made at all.
                if (!TScreenRegistry::IsRegistered(abrasf) || !TScreenRegistry::IsRegistered(cubatao))
                    break;
                QAction* action = NovaAcao(name, caption, row.Visible, row.Image);
                AdicionaHandler(action, [abrasf, cubatao](QObject* sender) {
                    // Only the exact text "1" chooses the Abrasf screen, and any other value,
                    // empty included, opens the Cubatão one. The setting is read on each trigger,
                    // so a change takes effect without a rebuild.
                    const bool sap = GetConfigGeral()->GetValue(QStringLiteral("NumPadraoSAP")).toString()
                                     == QLatin1String("1");
                    AbreFormulario(sap ? abrasf : cubatao, sender);
                });
            } else if (name == QLatin1String("actConDominios")) {
                if (!TScreenRegistry::IsRegistered(formClass))
                    break;
                QAction* action = NovaAcao(name, caption, row.Visible, row.Image);
                AdicionaHandler(action, [action](QObject*) {
                    // Short-circuit order: the consultant key is asked for only after the right
                    // check passes, and both must succeed.
                    if (dm::TemDireito(action) && PedeChaveConsultor())
                        ShowDomains(KxMainWindow());
                });
            } else if (name == QLatin1String("actOcorrenciaMap") || name == QLatin1String("actPainelPedidosProducao") ||
                       name == QLatin1String("ACTCONRELMODRELGER")) {
                // The report selection opens modally, as the generator's own button does.
                if (!TScreenRegistry::IsRegistered(formClass))
                    break;
                QAction* action = NovaAcao(name, caption, row.Visible, row.Image);
                // Goes through AbreModalDireto, which checks the right itself and frees the screen
                // after it closes.
                AdicionaHandler(action, [action, formClass](QObject*) { dm::AbreModalDireto(formClass, action); });
            } else if (name == QLatin1String("actOsWeb")) {
                // A page of the desktop's browser, not a screen of the registry.
                QAction* action = NovaAcao(name, caption, row.Visible, row.Image);
                AdicionaHandler(action, [action](QObject*) {
                    // The address is handed to the browser as a fully percent-encoded string.
                    if (dm::TemDireito(action))
                        TFrmKovaBrowser::Navegar(dm::EnderecoOsWeb().toString(QUrl::FullyEncoded));
                });
            } else if (name == QLatin1String("ACTCONCONADMCON")) {
                if (!TScreenRegistry::IsRegistered(formClass))
                    break;
                QAction* action = NovaAcao(name, caption, row.Visible, row.Image);
                AdicionaHandler(action, [action, formClass](QObject* sender) {
                    // As with the domains action, the key is asked for only after the right check,
                    // and the screen opens only when both pass.
                    if (dm::TemDireito(action) && PedeChaveConsultor())
                        AbreFormulario(formClass, sender);
                });
            } else if (name == QLatin1String("actGR")) {
                // The report generator's single home window, not modal.
                if (!TScreenRegistry::IsRegistered(formClass))
                    break;
                QAction* action = NovaAcao(name, caption, row.Visible, row.Image);
                AdicionaHandler(action, [action, formClass](QObject*) {
                    if (!dm::TemDireito(action))
                        return;
                    const TScreenRegistry::TEntry* entry = TScreenRegistry::Find(formClass);
                    // A new window parented to the main window is created on each trigger; a class
                    // no longer found in the registry does nothing.
                    if (QWidget* window = entry ? entry->Create(KxMainWindow()) : nullptr) {
                        window->show();
                        window->raise();
                        window->activateWindow();
                    }
                });
            }
            // Special names not matched above get no action.
            break;
        }
    }
}

QAction* TDM::FindAction(const QString& name) const
{
    // The name is trimmed and compared without case, and the first match in creation order wins;
    // for example, " actsai " finds ACTSAI.
    const QString wanted = name.trimmed();
    for (QAction* action : m_acoes)
        if (action->objectName().compare(wanted, Qt::CaseInsensitive) == 0)
            return action;
    return nullptr;
}

bool TDM::Executa(QAction* action, QObject* sender)
{
    const auto it = m_handlers.constFind(action);
    // Actions without a handler, such as modules and groups, answer false and run nothing.
    if (it == m_handlers.constEnd())
        return false;
    // A null sender falls back to the action itself. The handler runs through KxProtege, and true
    // says only that a handler existed and was called.
    KxProtege([&] {
        (*it)(sender ? sender : action);
    });
    return true;
}

TERPInfo* TDM::GetERPInfo()
{
    return RunTimeInfo()->GetERPInfo();
}

qint64 TDM::GenID(const QString& name)
{
    // Uses whatever connection is the default at call time; the constructor sets that default to
    // m_empresas only when it created the connection itself.
    return GetDefaultConnection()->NextID(name, true);
}

QString TDM::GetMascaraValor()
{
    // Each mask is the mask of a named domain in the metadata manager, looked up on every call.
    return GetMetaManager()->GetDomainMask(QStringLiteral("VALOR_PADRAO"));
}

QString TDM::GetMascaraQuantidade()
{
    return GetMetaManager()->GetDomainMask(QStringLiteral("QTD_PADRAO"));
}

QString TDM::GetMascaraDecimal()
{
    return GetMetaManager()->GetDomainMask(QStringLiteral("DECIMAL"));
}
