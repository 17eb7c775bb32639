#include "mancooperadorlist.h"

#include "cooperador.h"
#include "formlauncher.h"
#include "mancooperador.h"

#include "grfrasel.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxinputboxtext.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include "fbstatement.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

TmanCooperadorList::TmanCooperadorList(QWidget* parent) : TGRFrmPadrao(parent)
{
    setObjectName(QStringLiteral("manCooperadorList"));
    setWindowTitle(QStringLiteral("Colaboradores"));

    // Keys 0 and below are reserved and never listed.
    qCooperadores = TKxDataSet::CreateQuery(
        QStringLiteral("SELECT * FROM WFCOOPERADOR WHERE PK_COOPERADOR > 0 ORDER BY LOGIN"), this);
    qCooperadores->Name = QStringLiteral("qCooperadores");

    auto* layout = new QHBoxLayout(ClientArea());
    GRFraSel = new TGRFraSel(ClientArea());
    GRFraSel->setObjectName(QStringLiteral("GRFraSel"));
    layout->addWidget(GRFraSel, 1);

    auto* buttons = new QVBoxLayout;
    auto makeButton = [this, buttons](const char* name, const QString& caption) {
        auto* button = new QPushButton(caption, ClientArea());
        button->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(button);
        return button;
    };
    btnAdd = makeButton("btnAdd", QStringLiteral("&Adicionar"));
    btnEdit = makeButton("btnEdit", QStringLiteral("&Editar"));
    btnExc = makeButton("btnExc", QStringLiteral("E&xcluir"));
    buttons->addStretch(1);
    btnClose = makeButton("btnClose", QStringLiteral("&Fechar"));
    layout->addLayout(buttons);

    connect(btnAdd, &QPushButton::clicked, this, [this] { Protegido([this] { btnAddClick(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { Protegido([this] { btnEditClick(); }); });
    connect(btnExc, &QPushButton::clicked, this, [this] { Protegido([this] { btnExcClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(GRFraSel->List, &QTreeWidget::itemDoubleClicked, this,
            [this] { Protegido([this] { btnEditClick(); }); });
    GRFraSel->OnListChange = [this](TGRFraSel* frame, QTreeWidgetItem* item, TGRListChange change) {
        frame->ListChange(item, change);
        GRFraSelListChange();
    };
}

TmanCooperadorList::~TmanCooperadorList() = default;

void TmanCooperadorList::Executa(const QString& direitos, QWidget* parent)
{
    TmanCooperadorList form(parent);
    form.SetDireitos(direitos);
    form.CreateForm();
    KxExecModal(&form);
}

void TmanCooperadorList::SetDireitos(const QString& direitos)
{
    m_direitos = direitos.left(4);
    btnAdd->setEnabled(Permite(0));
    GRFraSelListChange();
}

bool TmanCooperadorList::Permite(int position) const
{
    return m_direitos.mid(position, 1) == QLatin1String("1");
}

template <typename Work>
void TmanCooperadorList::Protegido(Work work)
{
    KxProtege([&] {
        work();
    });
}

void TmanCooperadorList::FormShow()
{
    TGRFrmPadrao::FormShow();
    Protegido([this] {
        GRFraSel->SetupColumns({}, -1, QStringLiteral("Login do Colaborador"), QStringLiteral("Status"));
        GRFraSel->Bind(qCooperadores, QStringLiteral("LOGIN"), QStringLiteral("STATUS"),
                             QStringLiteral("PK_COOPERADOR"));
        Atualiza();
    });
}

void TmanCooperadorList::Atualiza()
{
    qCooperadores->Close();
    qCooperadores->Open();
    GRFraSel->Load();
    GRFraSelListChange();
}

void TmanCooperadorList::GRFraSelListChange()
{
    const bool selecionado = GRFraSel->List->currentItem() != nullptr;
    btnEdit->setEnabled(selecionado && Permite(1));
    btnExc->setEnabled(selecionado && Permite(2));
}

void TmanCooperadorList::btnAddClick()
{
    if (!Permite(0))
        return;
    const QString login = InputBoxText(QStringLiteral("Novo Colaborador"), QStringLiteral("Login"), QString());
    AdicionaLogin(login);
}

void TmanCooperadorList::AdicionaLogin(const QString& typed)
{
    const QString login = QString(typed).remove(QLatin1Char(' '));
    if (login.isEmpty())
        return;
    if (GRFraSel->IndexOfCaption(login) != -1)
        throw EKxError(QStringLiteral("-Já existe Colaborador com este Login!"));
    TmanCooperador::Executa(-1, login, this);
    Atualiza();
}

void TmanCooperadorList::btnEditClick()
{
    if (!Permite(1) || !GRFraSel->List->currentItem())
        return;
    GRFraSel->LocateSelected();
    const int id = qCooperadores->FieldByName(QStringLiteral("PK_COOPERADOR"))->AsInteger();
    const QString login = qCooperadores->FieldByName(QStringLiteral("LOGIN"))->AsString().trimmed();
    TmanCooperador::Executa(id, login, this);
    Atualiza();
}

void TmanCooperadorList::btnExcClick()
{
    if (!Permite(2) || !GRFraSel->List->currentItem())
        return;
    GRFraSel->LocateSelected();
    const int id = qCooperadores->FieldByName(QStringLiteral("PK_COOPERADOR"))->AsInteger();
    const QString login = qCooperadores->FieldByName(QStringLiteral("LOGIN"))->AsString().trimmed();
    if (Pergunta(QStringLiteral("Deseja excluir o Colaborador ") + login + QStringLiteral("?")) != IDYES)
        return;
    TKxConnection* connection = GetDefaultConnection();
    try {
        TKxTransacao tx(connection);
        TCooperador::VerificaUltimoAdministrador(id, QString());
        connection->RunInTransaction([id, connection](TFbTransaction& transaction) {
            TFbStatement st(connection->Database(), transaction);
            st.Prepare(QStringLiteral("Delete from WFCooperador Where PK_Cooperador = ?"));
            st.SetParam(0, id);
            st.Execute();
        });
        tx.Commit();
    } catch (const EKxDatabaseError& error) {
        Atualiza();
        // Cells, subordinates, levels and tasks of the user keep him in use.
        if (error.IsForeignKeyViolation())
            throw EKxError(QStringLiteral("Registro já está em uso não é possível exclui-lo!\r\n\r\n") +
                           error.ServerMessage());
        throw;
    }
    Atualiza();
}

void TmanCooperadorList::btnCloseClick()
{
    close();
}
