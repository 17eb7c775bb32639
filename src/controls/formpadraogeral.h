#pragma once

#include "kxdataset.h"
#include "msgstack.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

class QAction;
class QKeyEvent;
class TConfig;
class TGRXMLProp;
class TKxDataSource;
class TKxFormKeys;
class TLabelDBEdit;

// A shared data set the screen found open at creation, as it was then.
struct TDataSetGuardado {
    QPointer<TKxDataSet> DataSet;
    QString CommandText;
    QVariantList Params;  // one per parameter, in parameter order
};

// The session company as the screens' captions show it; key 0: none.
struct TKxEmpresaSessao {
    qint64 IdEmpresa = 0;
    QString NomeEmpresa;
};

// The form nearly every screen descends from. It carries what the form
// launcher hands a screen (the opening action, the rights string, the
// per-action configuration), receives the messages posted to it, gives its
// captioned data-aware edits the dictionary's masks, shows the session company
// in its caption, puts back the shared data sets it changed, and gives every
// screen the same keys (Enter to the next control, F1 help, Shift+Alt+K).
//
// A screen builds its controls in its constructor; FormCreate then runs once
// with every control in place: the creator calls CreateForm() right after
// construction (the first show does it otherwise). FormDestroy runs through
// DestroyForm(), whose failures reach the caller; the destructor runs it when
// nobody did, and can only show its failures.
class TFormPadraoGeral : public QDialog {
    Q_OBJECT
public:
    explicit TFormPadraoGeral(QWidget* parent = nullptr);
    ~TFormPadraoGeral() override;

    void CreateForm();
    void DestroyForm();

    // --- what the launcher sets before the first show
    QAction* Acao() const { return m_acao; }
    // The opening action; the per-action configuration named after it (its
    // objectName, upper case) is loaded in place of the previous one, which is saved.
    void SetAcao(QAction* action);
    int TagAcao() const { return m_tagAcao; }
    void SetTagAcao(int tag) { m_tagAcao = tag; }
    // Insert, edit, delete as "1"/"0" in characters 1 to 3; "1111" until set.
    QString Direitos() const { return m_direitos; }
    void SetDireitos(const QString& direitos) { m_direitos = direitos.left(4); }
    // Owned by the form; nil without an opening action.
    TConfig* ConfigAcao() const { return m_configAcao.get(); }
    // Saves and frees the per-action configuration.
    void LiberaConfigAcao();

    bool PrimeiraExibicao() const { return m_primeiraExibicao; }
    const QVector<TDataSetGuardado>& DataSetsGuardados() const { return m_dataSetsGuardados; }
    // Captioned data-aware edits waiting for the dictionary's masks (until the first show).
    const QList<QPointer<TLabelDBEdit>>& EditsMascara() const { return m_editsMascara; }
    // The last property node received through PopMessage (not owned).
    TGRXMLProp* XMLPropRecebida() const { return m_xmlPropRecebida; }

    // The caption of a column the screen's business object checks while no
    // control shows it: the error list names the field by it. Empty: none given.
    QString RotuloCampo(const QString& campo) const { return m_rotulosCampos.value(campo.trimmed().toUpper()); }
    void SetRotuloCampo(const QString& campo, const QString& rotulo)
    {
        m_rotulosCampos.insert(campo.trimmed().toUpper(), rotulo);
    }

    // The caption base of this screen (its designed caption up to " - ").
    QString CaptionBase() const { return m_captionBase; }
    void SetCaption(const QString& text);
    // Display mask of the money domain VALOR_PADRAO.
    static QString GetMascaraValor();

    // One message taken from the message stack for this form at its first
    // show. The base keeps a property node and ignores anything else.
    virtual void PopMessage(const TMsgObject& object, const TParamsArray& params);

    // The session company; the run-time information installs it at start-up.
    static std::function<TKxEmpresaSessao()> EmpresaSessao;
    // The program-wide message stack (the main data module's); none: no messages.
    static std::function<TMsgStack*()> PilhaMensagens;
    // The logged user's own settings of the screen's controls (which of them
    // are shown), applied at the first show; the shell installs it.
    static std::function<void(QWidget* form)> AplicaConfiguracaoUsuario;

protected:
    virtual void FormCreate();
    // Every show; the base's work happens at the first one only.
    virtual void FormShow();
    virtual void FormDestroy();
    // Key preview: the form sees each key before its controls. Setting key to 0 swallows it.
    virtual void FormKeyDown(int& key, Qt::KeyboardModifiers shift);
    virtual void FormKeyPress(int& key, Qt::KeyboardModifiers shift);

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool PreviewKey(QKeyEvent* event);
    void GuardaDataSets();
    void GuardaDataSet(TKxDataSource* source);
    void AplicaMascara(TLabelDBEdit* edit);
    void RestauraDataSets();
    void AplicaMascaras();
    void AplicaCaption();
    void RecebeMensagens();

    TKxFormKeys* m_keys;
    QPointer<QAction> m_acao;
    int m_tagAcao = 0;
    QString m_direitos = QStringLiteral("1111");
    std::unique_ptr<TConfig> m_configAcao;
    bool m_primeiraExibicao = true;
    QVector<TDataSetGuardado> m_dataSetsGuardados;
    QList<QPointer<TLabelDBEdit>> m_editsMascara;
    TGRXMLProp* m_xmlPropRecebida = nullptr;
    QString m_captionBase;
    QHash<QString, QString> m_rotulosCampos;
    bool m_created = false;
    bool m_destroyed = false;
};
