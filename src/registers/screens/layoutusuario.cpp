#include "layoutusuario.h"

#include "config.h"
#include "cooperador.h"
#include "environmentpesist.h"
#include "frmconfiguravisibilidadeobjtos.h"
#include "grxmlprop.h"
#include "grxmlreader.h"
#include "kxcombobox.h"
#include "kxconnection.h"
#include "kxdbcheckbox.h"
#include "kxdbedit.h"
#include "kxexception.h"
#include "kxinputboxtext.h"
#include "kxmessages.h"
#include "visibilidadeobjetos.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QFontDialog>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QWidget>

namespace layoutusuario {

// How near the lower right corner a press starts a resize instead of a move.
constexpr int kCantoRedimensiona = 6;
constexpr int kMinimo = 8;

bool NomeValido(const QString& nome)
{
    static const QRegularExpression valido(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return valido.match(nome).hasMatch();
}

qint64 UsuarioLogado()
{
    return TEnvironmentPesist::UserKeySource ? TEnvironmentPesist::UserKeySource() : 0;
}

QString Caminho(const QWidget* controle, const char* propriedade)
{
    return TLayoutUsuario::Node + QLatin1Char('.') + controle->objectName() + QLatin1Char('.')
           + QLatin1String(propriedade);
}

// A stored integer, or nothing when absent or unreadable.
bool LeInteiro(TGRXMLReader& reader, const QString& caminho, int* valor)
{
    const TGRXMLProp* prop = reader.FindProp(caminho);
    if (!prop)
        return false;
    bool ok = false;
    const int lido = prop->Value().trimmed().toInt(&ok);
    if (ok)
        *valor = lido;
    return ok;
}

bool LeTexto(TGRXMLReader& reader, const QString& caminho, QString* valor)
{
    const TGRXMLProp* prop = reader.FindProp(caminho);
    if (!prop)
        return false;
    *valor = prop->Value();
    return true;
}

bool LeFonte(TGRXMLReader& reader, const QString& caminho, QFont* fonte)
{
    QString texto;
    if (!LeTexto(reader, caminho, &texto) || texto.trimmed().isEmpty())
        return false;
    QFont lida;
    if (!lida.fromString(texto))
        return false;
    *fonte = lida;
    return true;
}

bool PerguntaCaptionPadrao(QWidget* controle, QString* caption)
{
    const QString texto = InputBoxText(QStringLiteral("Kova Designer"), QStringLiteral("Caption"), *caption);
    if (!InputBoxConfirmado())
        return false;
    Q_UNUSED(controle);
    *caption = texto;
    return true;
}

bool PerguntaFontePadrao(QWidget* controle, QFont* fonte)
{
    bool ok = false;
    const QFont escolhida = QFontDialog::getFont(&ok, *fonte, controle, QStringLiteral("Fonte"));
    if (ok)
        *fonte = escolhida;
    return ok;
}

} // namespace layoutusuario

const QString TLayoutUsuario::Node = QStringLiteral("Layout");

std::function<bool(QWidget*, QString*)> TLayoutUsuario::PerguntaCaption = &layoutusuario::PerguntaCaptionPadrao;
std::function<bool(QWidget*, QFont*)> TLayoutUsuario::PerguntaFonte = &layoutusuario::PerguntaFontePadrao;

TLayoutUsuario::TLayoutUsuario(QWidget* form) : QObject(form), m_form(form)
{
    setObjectName(QStringLiteral("LayoutUsuario"));
}

TLayoutUsuario::~TLayoutUsuario() = default;

bool TLayoutUsuario::Guardado(const QWidget* controle)
{
    if (!controle || !layoutusuario::NomeValido(controle->objectName()))
        return false;
    // The code look-up and the captioned edits derive from TKxDBEdit.
    return qobject_cast<const TKxDBEdit*>(controle) || qobject_cast<const TKxDbCheckBox*>(controle);
}

QList<QWidget*> TLayoutUsuario::Controles() const
{
    QList<QWidget*> controles;
    if (!m_form)
        return controles;
    for (QWidget* controle : m_form->findChildren<QWidget*>()) {
        if (Guardado(controle))
            controles.append(controle);
    }
    return controles;
}

QString TLayoutUsuario::Caption(const QWidget* controle)
{
    if (auto* edit = qobject_cast<const TKxEdit*>(controle))
        return edit->Caption();
    if (auto* check = qobject_cast<const QAbstractButton*>(controle))
        return check->text();
    return QString();
}

bool TLayoutUsuario::VeConfidenciais()
{
    if (GetCooperador()->IsAdmin())
        return true;
    QString valor;
    try {
        valor = GetConfigGeral()->GetValue(QStringLiteral("CamposConfidenciais")).toString().trimmed();
    } catch (const EKxError&) {
        valor.clear();  // a database without the parameter keeps the fields open to all
    }
    return valor != QLatin1String("0");
}

void TLayoutUsuario::Aplica()
{
    const qint64 usuario = layoutusuario::UsuarioLogado();
    if (usuario != 0)
        AplicaLayout(usuario);
    // Rights and the confidential rule come last, so no stored layout undoes them.
    if (AplicaDireitos)
        AplicaDireitos();
    if (!VeConfidenciais()) {
        for (const QPointer<QWidget>& controle : std::as_const(Confidenciais)) {
            if (controle)
                controle->setVisible(false);
        }
    }
}

void TLayoutUsuario::AplicaLayout(qint64 idCooperador)
{
    using namespace layoutusuario;
    if (!m_form)
        return;
    TGRXMLReader reader;
    TConfig::LoadSettings(TEnvironmentPesist::MakeKey(idCooperador, TVisibilidadeObjetos::NomeFormulario(m_form)),
                          &reader);
    if (!reader.FindProp(Node))
        return;
    for (QWidget* controle : Controles()) {
        QRect geometria = controle->geometry();
        int valor = 0;
        if (LeInteiro(reader, Caminho(controle, "Left"), &valor))
            geometria.moveLeft(valor);
        if (LeInteiro(reader, Caminho(controle, "Top"), &valor))
            geometria.moveTop(valor);
        if (LeInteiro(reader, Caminho(controle, "Width"), &valor) && valor >= kMinimo)
            geometria.setWidth(valor);
        if (LeInteiro(reader, Caminho(controle, "Height"), &valor) && valor >= kMinimo)
            geometria.setHeight(valor);
        if (geometria != controle->geometry())
            controle->setGeometry(geometria);
        QString caption;
        if (LeTexto(reader, Caminho(controle, "Caption"), &caption))
            AlteraCaption(controle, caption);
        QFont fonte;
        if (LeFonte(reader, Caminho(controle, "Font"), &fonte))
            controle->setFont(fonte);
        if (auto* edit = qobject_cast<TKxEdit*>(controle); edit && LeFonte(reader, Caminho(controle, "CaptionFont"), &fonte))
            edit->SetCaptionFont(fonte);
    }
}

void TLayoutUsuario::Salva(qint64 idCooperador) const
{
    using namespace layoutusuario;
    if (!m_form)
        return;
    const QString key = TEnvironmentPesist::MakeKey(idCooperador, TVisibilidadeObjetos::NomeFormulario(m_form));
    TKxTransacao tx;
    TGRXMLReader reader;
    reader.SetCreateOnSeek(true);
    TConfig::LoadSettings(key, &reader);
    const QString inteiro = QStringLiteral("Integer");
    const QString texto = QStringLiteral("String");
    for (QWidget* controle : Controles()) {
        const QRect g = controle->geometry();
        reader.ForceProp(Caminho(controle, "Left"))->SetTypedValue(inteiro, g.left());
        reader.ForceProp(Caminho(controle, "Top"))->SetTypedValue(inteiro, g.top());
        reader.ForceProp(Caminho(controle, "Width"))->SetTypedValue(inteiro, g.width());
        reader.ForceProp(Caminho(controle, "Height"))->SetTypedValue(inteiro, g.height());
        reader.ForceProp(Caminho(controle, "Caption"))->SetTypedValue(texto, Caption(controle));
        reader.ForceProp(Caminho(controle, "Font"))->SetTypedValue(texto, controle->font().toString());
        if (auto* edit = qobject_cast<TKxEdit*>(controle))
            reader.ForceProp(Caminho(controle, "CaptionFont"))->SetTypedValue(texto, edit->CaptionFont().toString());
    }
    TConfig::SaveSettings(key, &reader);
    tx.Commit();
}

bool TLayoutUsuario::PodeConfigurarVisibilidade()
{
    return GetCooperador()->IsAdmin();
}

TFrmConfiguraVisibilidadeObjtos* TLayoutUsuario::AbreVisibilidade()
{
    if (!m_form)
        return nullptr;
    if (!PodeConfigurarVisibilidade()) {
        Mensagem(QStringLiteral("-Somente um administrador pode configurar a visibilidade dos campos."), 0);
        return nullptr;
    }
    TFrmConfiguraVisibilidadeObjtos* editor = TFrmConfiguraVisibilidadeObjtos::Abre(m_form);
    if (!editor)
        return nullptr;
    m_usado = true;
    connect(editor->ComboBox1, &QComboBox::currentIndexChanged, this, [this, combo = editor->ComboBox1](int index) {
        m_usuarioEscolhido = index < 0 ? 0 : combo->currentData().toLongLong();
    });
    return editor;
}

qint64 TLayoutUsuario::UsuarioDestino() const
{
    return m_usuarioEscolhido != 0 ? m_usuarioEscolhido : layoutusuario::UsuarioLogado();
}

void TLayoutUsuario::AbreDesigner()
{
    if (m_emDesign || !m_form)
        return;
    m_emDesign = true;
    m_usado = true;
    for (QWidget* controle : Controles()) {
        controle->installEventFilter(this);
        for (QWidget* filho : controle->findChildren<QWidget*>())
            filho->installEventFilter(this);
    }
}

void TLayoutUsuario::FechaDesigner()
{
    if (!m_emDesign)
        return;
    m_emDesign = false;
    m_arrastado = nullptr;
    for (QWidget* controle : Controles()) {
        controle->removeEventFilter(this);
        for (QWidget* filho : controle->findChildren<QWidget*>())
            filho->removeEventFilter(this);
    }
}

bool TLayoutUsuario::Move(QWidget* controle, const QPoint& posicao)
{
    if (!Guardado(controle) || !m_form || !m_form->isAncestorOf(controle))
        return false;
    controle->move(posicao);
    return true;
}

bool TLayoutUsuario::Redimensiona(QWidget* controle, const QSize& tamanho)
{
    if (!Guardado(controle) || !m_form || !m_form->isAncestorOf(controle))
        return false;
    controle->resize(tamanho.expandedTo(QSize(layoutusuario::kMinimo, layoutusuario::kMinimo)));
    return true;
}

bool TLayoutUsuario::AlteraCaption(QWidget* controle, const QString& caption)
{
    if (!Guardado(controle) || !m_form || !m_form->isAncestorOf(controle))
        return false;
    if (auto* edit = qobject_cast<TKxEdit*>(controle))
        edit->SetCaption(caption);
    else if (auto* check = qobject_cast<QAbstractButton*>(controle))
        check->setText(caption);
    return true;
}

bool TLayoutUsuario::AlteraFonte(QWidget* controle, const QFont& fonte)
{
    if (!Guardado(controle) || !m_form || !m_form->isAncestorOf(controle))
        return false;
    controle->setFont(fonte);
    if (auto* edit = qobject_cast<TKxEdit*>(controle))
        edit->SetCaptionFont(fonte);
    return true;
}

void TLayoutUsuario::Fecha()
{
    FechaDesigner();
    if (!m_usado)
        return;
    const qint64 usuario = UsuarioDestino();
    if (usuario == 0)
        return;
    Salva(usuario);
}

QWidget* TLayoutUsuario::ControleDe(QObject* objeto) const
{
    for (QObject* o = objeto; o && o != m_form; o = o->parent()) {
        if (auto* w = qobject_cast<QWidget*>(o); w && Guardado(w))
            return w;
    }
    return nullptr;
}

bool TLayoutUsuario::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_emDesign)
        return QObject::eventFilter(watched, event);
    QWidget* controle = ControleDe(watched);
    if (!controle)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return true;
        m_arrastado = controle;
        m_inicioMouse = mouse->globalPosition().toPoint();
        m_inicioPos = controle->pos();
        m_inicioTamanho = controle->size();
        const QPoint local = controle->mapFromGlobal(m_inicioMouse);
        m_redimensionando = local.x() >= controle->width() - layoutusuario::kCantoRedimensiona
                            && local.y() >= controle->height() - layoutusuario::kCantoRedimensiona;
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_arrastado)
            return true;
        const QPoint delta = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_inicioMouse;
        if (m_redimensionando)
            Redimensiona(m_arrastado, m_inicioTamanho + QSize(delta.x(), delta.y()));
        else
            Move(m_arrastado, m_inicioPos + delta);
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_arrastado = nullptr;
        return true;
    case QEvent::MouseButtonDblClick: {
        QString caption = Caption(controle);
        if (PerguntaCaption && PerguntaCaption(controle, &caption))
            AlteraCaption(controle, caption);
        return true;
    }
    case QEvent::ContextMenu: {
        QFont fonte = controle->font();
        if (PerguntaFonte && PerguntaFonte(controle, &fonte))
            AlteraFonte(controle, fonte);
        return true;
    }
    // The data stays as it is while the screen is being arranged.
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}
