#include "frmconfiguravisibilidadeobjtos.h"

#include "checkacess.h"
#include "cooperador.h"
#include "environmentpesist.h"
#include "visibilidadeobjetos.h"

#include "grfrmmsg.h"
#include "kxcombobox.h"
#include "kxmessages.h"
#include "labeldbedit.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace frmconfiguravisibilidadeobjtos {

struct TWaitBox {
    ~TWaitBox() { TMessage::Hide(); }
};

// The name a control's choice is kept under; a control without a plain name
// cannot be told apart from the others and is not listed.
bool NomeValido(const QString& nome)
{
    static const QRegularExpression valido(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return valido.match(nome).hasMatch();
}

// The text shown for a listed control; empty for a control of another kind.
QString Texto(QWidget* controle)
{
    if (auto* edit = qobject_cast<TLabelDBEdit*>(controle))
        return edit->Caption();
    if (auto* grupo = qobject_cast<QGroupBox*>(controle))
        return grupo->title();
    if (auto* combo = qobject_cast<TLabelDBComboBox*>(controle))
        return combo->Caption();
    if (auto* check = qobject_cast<TLabelDbCheckBox*>(controle))
        return check->text();
    return QString();
}

bool Listado(QWidget* controle)
{
    return qobject_cast<TLabelDBEdit*>(controle) || qobject_cast<QGroupBox*>(controle)
           || qobject_cast<TLabelDBComboBox*>(controle) || qobject_cast<TLabelDbCheckBox*>(controle);
}

} // namespace frmconfiguravisibilidadeobjtos

const QString TFrmConfiguraVisibilidadeObjtos::Atividade = QStringLiteral("actConfiguraVisibilidade");

TFrmConfiguraVisibilidadeObjtos::TFrmConfiguraVisibilidadeObjtos(QWidget* alvo)
    : TFormPadraoGeral(alvo), m_alvo(alvo)
{
    setObjectName(QStringLiteral("FrmConfiguraVisibilidadeObjtos"));
    setWindowTitle(QStringLiteral("Configura a Visibilidade do Objetos."));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(460, 520);

    auto* layout = new QVBoxLayout(this);
    // Room above the combo box for its caption.
    layout->setContentsMargins(8, 24, 8, 8);
    ComboBox1 = new TKxComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->SetCaption(QStringLiteral("Configuração Para:"));
    ComboBox1->SetCaptionPosition(lpAbove);
    ComboBox1->SetStyle(csDropDownList);
    layout->addWidget(ComboBox1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    KxCheckList1 = new QTreeWidget;
    KxCheckList1->setObjectName(QStringLiteral("KxCheckList1"));
    KxCheckList1->setRootIsDecorated(false);
    KxCheckList1->setHeaderLabels({QStringLiteral("Objeto"), QStringLiteral("Visível")});
    KxCheckList1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    KxCheckList1->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    KxCheckList1->header()->setStretchLastSection(false);
    PageControl1->addTab(KxCheckList1, QStringLiteral("Propriedades dos Objetos"));
    layout->addWidget(PageControl1, 1);

    lblAviso = new QLabel(QStringLiteral("Tenha atenção ao desabilitar os campos, pois, \r\nexistem campos OBROGATORIOS"),
                          this);
    lblAviso->setObjectName(QStringLiteral("lblAviso"));
    QFont negrito = lblAviso->font();
    negrito.setBold(true);
    lblAviso->setFont(negrito);
    QPalette vermelho = lblAviso->palette();
    vermelho.setColor(QPalette::WindowText, Qt::red);
    lblAviso->setPalette(vermelho);

    auto* bar = new QHBoxLayout;
    bar->addWidget(lblAviso, 1);
    BitBtn1 = new QPushButton(QStringLiteral("&Fechar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    bar->addWidget(BitBtn1);
    layout->addLayout(bar);

    CarregaControles();
    CarregaLogins();

    connect(KxCheckList1, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) { ItemAlterado(item, column); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { close(); });
}

TFrmConfiguraVisibilidadeObjtos::~TFrmConfiguraVisibilidadeObjtos() = default;

void TFrmConfiguraVisibilidadeObjtos::CarregaControles()
{
    using namespace frmconfiguravisibilidadeobjtos;
    KxCheckList1->clear();
    m_controles.clear();
    if (!m_alvo)
        return;
    const QList<QWidget*> filhos = m_alvo->findChildren<QWidget*>();
    TWaitBox guarda;
    TMessage::Show(QStringLiteral("Aguarde carregando Objetos"), int(filhos.size()));
    for (QWidget* controle : filhos) {
        TMessage::Step();
        if (controle == this || isAncestorOf(controle) || !Listado(controle) || !NomeValido(controle->objectName()))
            continue;
        auto* item = new QTreeWidgetItem(KxCheckList1);
        item->setText(0, controle->objectName() + QStringLiteral(" - ") + Texto(controle));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(1, controle->isHidden() ? Qt::Unchecked : Qt::Checked);
        m_controles.append(controle);
    }
}

void TFrmConfiguraVisibilidadeObjtos::CarregaLogins()
{
    ComboBox1->clear();
    for (const TNomeChave& usuario : TVisibilidadeObjetos::Logins())
        ComboBox1->addItem(usuario.Nome, usuario.Key);
    ComboBox1->setCurrentIndex(-1);
}

QWidget* TFrmConfiguraVisibilidadeObjtos::Controle(int row) const
{
    return row >= 0 && row < m_controles.size() ? m_controles.at(row).data() : nullptr;
}

void TFrmConfiguraVisibilidadeObjtos::ItemAlterado(QTreeWidgetItem* item, int column)
{
    if (column != 1)
        return;
    if (QWidget* controle = Controle(KxCheckList1->indexOfTopLevelItem(item)))
        controle->setVisible(item->checkState(1) == Qt::Checked);
}

void TFrmConfiguraVisibilidadeObjtos::Salva()
{
    QHash<QString, bool> visiveis;
    for (int row = 0; row < KxCheckList1->topLevelItemCount(); ++row) {
        if (QWidget* controle = Controle(row))
            visiveis.insert(controle->objectName(), KxCheckList1->topLevelItem(row)->checkState(1) == Qt::Checked);
    }
    TVisibilidadeObjetos::Salva(ComboBox1->currentData().toLongLong(), TVisibilidadeObjetos::NomeFormulario(m_alvo),
                                visiveis);
}

void TFrmConfiguraVisibilidadeObjtos::closeEvent(QCloseEvent* event)
{
    if (ComboBox1->currentIndex() < 0) {
        Mensagem(QStringLiteral("Selecione um Usuario"), 0);
        event->ignore();
        return;
    }
    try {
        Salva();
    } catch (...) {
        KxShowError(std::current_exception());
        event->ignore();
        return;
    }
    TFormPadraoGeral::closeEvent(event);
}

TFrmConfiguraVisibilidadeObjtos* TFrmConfiguraVisibilidadeObjtos::Abre(QWidget* alvo)
{
    if (!alvo)
        return nullptr;
    TCooperador* usuario = GetCooperador();
    if (!usuario->IsAdmin()) {
        TCheckAcess* acesso = CheckAcess();
        if (!acesso->Ativo() || !acesso->TemAcesso(Atividade)) {
            Mensagem(QStringLiteral("Atenção!\r\rO Cooperador ") + usuario->Nome().trimmed() + QStringLiteral(" não tem")
                         + QStringLiteral("\r") + QStringLiteral("acesso a este Formulário"),
                     0);
            return nullptr;
        }
    }
    auto* editor = new TFrmConfiguraVisibilidadeObjtos(alvo);
    editor->CreateForm();
    editor->show();
    return editor;
}

void TFrmConfiguraVisibilidadeObjtos::AplicaConfiguracaoUsuario(QWidget* form)
{
    const qint64 usuario = TEnvironmentPesist::UserKeySource ? TEnvironmentPesist::UserKeySource() : 0;
    if (!form || usuario == 0)
        return;
    const QHash<QString, bool> visiveis =
        TVisibilidadeObjetos::Carrega(usuario, TVisibilidadeObjetos::NomeFormulario(form));
    for (auto it = visiveis.constBegin(); it != visiveis.constEnd(); ++it) {
        if (it.value())
            continue;
        if (QWidget* controle = form->findChild<QWidget*>(it.key()))
            controle->setVisible(false);
    }
}
