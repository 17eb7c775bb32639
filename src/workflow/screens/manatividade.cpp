#include "manatividade.h"

#include "grxmlprop.h"
#include "grxmlreader.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbcombobox.h"
#include "kxdbedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace manatividade {

constexpr int kChaveRole = Qt::UserRole;

const QString kInclusao = QStringLiteral("Definicoes.Inclusao");
const QString kAlteracao = QStringLiteral("Definicoes.Alteracao");
const QString kExclusao = QStringLiteral("Definicoes.Exclusao");
const QString kSim = QStringLiteral("Sim");
const QString kNao = QStringLiteral("Nao");

QString SituacaoTexto(const QString& codigo)
{
    static const QStringList nomes = {QStringLiteral("Ativo"), QStringLiteral("Desenvolvimento"),
                                      QStringLiteral("Manutenção"), QStringLiteral("Desativado")};
    bool ok = false;
    const int i = codigo.trimmed().toInt(&ok);
    return ok && i >= 0 && i < nomes.size() ? nomes.at(i) : QString();
}

QString Texto(TKxClientDataSet* dataSet, const char* field)
{
    TKxField* f = dataSet->FieldByName(QString::fromLatin1(field));
    return f->IsNull() ? QString() : f->AsString().trimmed();
}

qint64 Chave(TKxClientDataSet* dataSet, const char* field)
{
    TKxField* f = dataSet->FieldByName(QString::fromLatin1(field));
    return f->IsNull() ? 0 : f->Value().toLongLong();
}

bool PropSim(TGRXMLReader* reader, const QString& path)
{
    TGRXMLProp* prop = reader->FindProp(path);
    return prop && prop->Value() == kSim;
}

void LoadXml(TGRXMLReader* reader, const QString& text)
{
    reader->Clear();
    if (!text.trimmed().isEmpty())
        reader->SetXMLText(text);
}

} // namespace manatividade

using namespace manatividade;

// One activity as the tree is built from it.
struct TmanAtividade::TNoAtividade {
    qint64 Chave = 0;
    qint64 Pai = 0;
    QString Nome;
    QString Grupo;
    int Ordem = 0;
    QString Status;
};

TmanAtividade::TmanAtividade(QWidget* owner) : QWidget(owner)
{
    Estado = QStringLiteral("Criando");
    setObjectName(QStringLiteral("manAtividade"));
    GRXMLReader = new TGRXMLReader(this);
    XMLPar = new TGRXMLReader(this);
    for (TGRXMLReader* reader : {GRXMLReader, XMLPar}) {
        reader->SetCreateOnSeek(true);
        reader->SetActive(true);
    }
    qCelulaAtividade = TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM WFCELULAATIVIDADE\r\nWHERE FK_CELULA=:PK_CELULA"),
                                               this);
    qCelulaAtividade->setObjectName(QStringLiteral("qCelulaAtividade"));
    qCelulaAtividade->Name = QStringLiteral("qCelulaAtividade");
    qCelulaAtividade->SetRefreshCache(true);
    m_dsCelula = new TKxDataSource(this);
    m_dsCelula->SetDataSet(qCelulaAtividade);
    m_dsCelula->OnDataChange = [this](TKxDataSource*, TKxField* field) {
        if (!field || field->FieldName().compare(QLatin1String("PERIODICIDADE"), Qt::CaseInsensitive) == 0)
            PeriodicidadeChange();
    };
    BuildLayout();
    if (owner && owner->layout())
        owner->layout()->addWidget(this);
}

TmanAtividade::~TmanAtividade()
{
    if (m_atividades) {
        m_atividades->AfterScroll = nullptr;
        m_atividades->BeforeScroll = nullptr;
    }
}

void TmanAtividade::BuildLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Paginas = new QTabWidget(this);
    Paginas->tabBar()->hide();
    layout->addWidget(Paginas);

    auto* pagina = new QWidget(Paginas);
    Paginas->addTab(pagina, QStringLiteral("Configuração da Célula"));
    auto* main = new QHBoxLayout(pagina);

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(new QLabel(QStringLiteral("Modulos do Sistema"), pagina));
    cbModulos = new QComboBox(pagina);
    cbModulos->setObjectName(QStringLiteral("cbModulos"));
    esquerda->addWidget(cbModulos);
    Tree = new QTreeWidget(pagina);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setHeaderHidden(true);
    Tree->setDragEnabled(false);
    Tree->installEventFilter(this);
    esquerda->addWidget(Tree, 1);
    btnNovaAtividade = new QPushButton(QStringLiteral("Nova Atividade"), pagina);
    btnNovaAtividade->setEnabled(false);
    btnNovaAtividade->hide();
    esquerda->addWidget(btnNovaAtividade);
    main->addLayout(esquerda, 1);

    auto* direita = new QVBoxLayout;
    auto* dados = new QFormLayout;
    edNome = new QLineEdit(pagina);
    edNome->setReadOnly(true);
    edSituacao = new QLineEdit(pagina);
    edSituacao->setReadOnly(true);
    dados->addRow(QStringLiteral("Atividade"), edNome);
    dados->addRow(QStringLiteral("Situação"), edSituacao);
    direita->addLayout(dados);

    gbPermissao = new QGroupBox(QStringLiteral(" Permissão para Cadastro "), pagina);
    auto* permissao = new QVBoxLayout(gbPermissao);
    chkInclusao = new QCheckBox(QStringLiteral("Inclusão"), gbPermissao);
    chkAlteracao = new QCheckBox(QStringLiteral("Alteração"), gbPermissao);
    chkExclusao = new QCheckBox(QStringLiteral("Exclusão"), gbPermissao);
    for (QCheckBox* box : {chkInclusao, chkAlteracao, chkExclusao}) {
        permissao->addWidget(box);
        connect(box, &QCheckBox::clicked, this, [this] { PermissaoClick(); });
    }
    gbPermissao->hide();
    direita->addWidget(gbPermissao);

    gbProgramacao = new QGroupBox(QStringLiteral(" Programação "), pagina);
    auto* programacao = new QVBoxLayout(gbProgramacao);
    cbPeriodicidade = new TKxDBComboBox(gbProgramacao);
    cbPeriodicidade->SetCaption(QStringLiteral("Períodicidade"));
    cbPeriodicidade->SetItems({QStringLiteral("Eventual"), QStringLiteral("Diário"), QStringLiteral("Semanal"),
                               QStringLiteral("Mensal"), QStringLiteral("Anual")});
    cbPeriodicidade->SetItemsKey({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                  QStringLiteral("4")});
    cbDia = new TKxDBComboBox(gbProgramacao);
    cbDia->SetCaption(QStringLiteral("Dia"));
    cbMes = new TKxDBComboBox(gbProgramacao);
    cbMes->SetCaption(QStringLiteral("Mês"));
    QStringList meses, chavesMes;
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    for (int m = 1; m <= 12; ++m) {
        meses << brasil.standaloneMonthName(m, QLocale::LongFormat).toLower();
        chavesMes << QString::number(m);
    }
    cbMes->SetItems(meses);
    cbMes->SetItemsKey(chavesMes);
    edHora = new TKxDBEdit(gbProgramacao);
    edHora->SetCaption(QStringLiteral("Horário"));
    edHora->SetMascara(QStringLiteral("99:99;1; "));
    cbStatus = new TKxDBComboBox(gbProgramacao);
    cbStatus->SetCaption(QStringLiteral("Situação"));
    cbStatus->SetItems({QStringLiteral("Ativo"), QStringLiteral("Inativo")});
    cbStatus->SetItemsKey({QStringLiteral("1"), QStringLiteral("0")});
    const QList<QPair<TKxDBComboBox*, const char*>> combos = {
        {cbPeriodicidade, "PERIODICIDADE"}, {cbDia, "DIA"}, {cbMes, "MES"}, {cbStatus, "STATUS"}};
    for (const auto& [combo, field] : combos) {
        combo->SetDataSource(m_dsCelula);
        combo->SetDataField(QString::fromLatin1(field));
        programacao->addWidget(combo);
    }
    edHora->SetDataSource(m_dsCelula);
    edHora->SetDataField(QStringLiteral("HORA"));
    programacao->addWidget(edHora);
    gbProgramacao->hide();
    direita->addWidget(gbProgramacao);
    direita->addStretch(1);
    main->addLayout(direita, 1);

    connect(cbModulos, &QComboBox::currentIndexChanged, this, [this] {
        if (!Estado.isEmpty())
            return;
        KxProtege([&] {
            ModuloChange();
        });
    });
    connect(Tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        if (!Estado.isEmpty())
            return;
        KxProtege([&] {
            SelecionaNo(node);
        });
    });
    connect(Tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        KxProtege([&] {
            AlternaNo(node);
        });
    });
    // A click on a leaf's box ticks it without passing through AlternaNo:
    // every change of a tick, however made, writes the cell's row.
    connect(Tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node, int column) {
        if (column != 0)
            return;
        KxProtege([&] {
            MarcacaoAlterada(node);
        });
    });
}

bool TmanAtividade::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Tree && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        KxProtege([&] {
            AlternaNo(Tree->currentItem());
        });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

const QList<qint64>& TmanAtividade::ModulosSistema()
{
    // The modules of the activity tree; this database numbers its own from 1.
    static const QList<qint64> modulos = {185, 205, 223, 259, 306, 344, 500, 600, 695, 890,
                                          1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11, 12};
    return modulos;
}

void TmanAtividade::SetModoEdicao(bool value)
{
    m_modoEdicao = value;
    Tree->setDragEnabled(value && !m_modoCelula);
    btnNovaAtividade->setVisible(value);
}

void TmanAtividade::SetModoCelula(bool value)
{
    m_modoCelula = value;
    if (value)
        Paginas->setCurrentIndex(0);
    Tree->setDragEnabled(m_modoEdicao && !value);
}

void TmanAtividade::SetDataSetAtividades(TKxDataSet* dataSet)
{
    if (m_atividades && m_atividades != dataSet) {
        m_atividades->AfterScroll = nullptr;
        m_atividades->BeforeScroll = nullptr;
    }
    m_atividades = dataSet;
    qCelulaAtividade->SetConnection(TKxConnection::GetDefault());
}

void TmanAtividade::SetCelula(qint64 celula)
{
    m_celula = celula;
    qCelulaAtividade->Close();
    qCelulaAtividade->SetParamByName(QStringLiteral("PK_CELULA"), celula);
    qCelulaAtividade->Open();
    // The ticks follow the cell shown.
    if (Tree->topLevelItemCount() == 0)
        return;
    const QString estado = std::exchange(Estado, QStringLiteral("aguarde"));
    QList<QTreeWidgetItem*> pending = {Tree->topLevelItem(0)};
    while (!pending.isEmpty()) {
        QTreeWidgetItem* node = pending.takeFirst();
        for (int i = 0; i < node->childCount(); ++i)
            pending << node->child(i);
        if (node->data(0, Qt::CheckStateRole).isValid())
            node->setCheckState(0, LocalizaLinha(node->data(0, kChaveRole).toLongLong()) ? Qt::Checked : Qt::Unchecked);
    }
    Estado = estado;
    if (Estado.isEmpty())
        SelecionaNo(Tree->currentItem());
}

void TmanAtividade::Carregar(bool exibeStatus)
{
    if (!m_atividades)
        throw EKxError(QStringLiteral("-As atividades não foram informadas! (TmanAtividade)"));
    Estado = QStringLiteral("Carregando");
    try {
        m_atividades->DisableControls();
        try {
            Tree->clear();
            m_atividades->SetIndexFieldNames(QStringLiteral("FK_ATIVIDADE;ORDEM"));
            if (!m_atividades->Active())
                m_atividades->Open();
        } catch (...) {
            m_atividades->EnableControls();
            throw;
        }
        m_atividades->EnableControls();

        cbModulos->clear();
        QList<QPair<QString, qint64>> modulos;
        const TKxBookmark bookmark = m_atividades->GetBookmark();
        for (m_atividades->First(); !m_atividades->Eof(); m_atividades->Next()) {
            const qint64 chave = Chave(m_atividades, "PK_ATIVIDADE");
            if (Chave(m_atividades, "FK_ATIVIDADE") == 0 && Texto(m_atividades, "STATUS") != QLatin1String("3")
                && ModulosSistema().contains(chave))
                modulos.append({Texto(m_atividades, "NOME"), chave});
        }
        if (m_atividades->BookmarkValid(bookmark))
            m_atividades->GotoBookmark(bookmark);
        std::sort(modulos.begin(), modulos.end(), [](const auto& a, const auto& b) {
            return QString::localeAwareCompare(a.first, b.first) < 0;
        });
        for (const auto& [nome, chave] : modulos)
            cbModulos->addItem(nome, chave);

        if (cbModulos->count() > 0) {
            cbModulos->setCurrentIndex(0);
            ModuloChange();
        }
        btnNovaAtividade->setEnabled(false);
        cbStatus->setVisible(exibeStatus);
    } catch (...) {
        Estado.clear();
        throw;
    }
    Estado.clear();

    QPointer<TmanAtividade> self = this;
    m_atividades->AfterScroll = [self](TKxClientDataSet*) {
        if (self)
            self->CarregaDefinicao();
    };
    m_atividades->BeforeScroll = [self](TKxClientDataSet*) {
        if (self)
            self->GravaDefinicao();
    };
    CarregaDefinicao();
    if (Tree->currentItem())
        SelecionaNo(Tree->currentItem());
}

void TmanAtividade::CarregaDefinicao()
{
    if (!m_atividades || !m_atividades->Active() || m_atividades->Eof() || m_atividades->IsEmpty()) {
        GRXMLReader->Clear();
        return;
    }
    LoadXml(GRXMLReader, m_atividades->FieldByName(QStringLiteral("PARAMETROS"))->AsString());
}

// Activity definitions are edited only in the activity-editing mode; the
// cell mode reads them.
void TmanAtividade::GravaDefinicao()
{
    if (!m_modoEdicao || m_modoCelula || !m_atividades || !m_atividades->Active() || m_atividades->IsEmpty()
        || m_atividades->Eof())
        return;
    const QString text = GRXMLReader->GetXMLText();
    TKxField* field = m_atividades->FieldByName(QStringLiteral("PARAMETROS"));
    if (text == field->AsString())
        return;
    if (m_atividades->State() == dsBrowse)
        m_atividades->Edit();
    field->SetAsString(text);
    m_atividades->Post();
}

void TmanAtividade::GravaOrdem()
{
    // Only the editing mode reorders the tree (drag and drop).
    if (!m_modoEdicao || m_modoCelula || !m_atividades || Tree->topLevelItemCount() == 0)
        return;
    QList<QTreeWidgetItem*> ordem;
    QList<QTreeWidgetItem*> pending = {Tree->topLevelItem(0)};
    while (!pending.isEmpty()) {
        QTreeWidgetItem* node = pending.takeFirst();
        ordem << node;
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.prepend(node->child(i));
    }
    for (int i = 0; i < ordem.size(); ++i) {
        if (!m_atividades->Locate(QStringLiteral("PK_ATIVIDADE"), ordem[i]->data(0, kChaveRole)))
            continue;
        m_atividades->Edit();
        m_atividades->FieldByName(QStringLiteral("GRUPO"))->SetAsString(ordem[i]->childCount() > 0 ? QStringLiteral("1")
                                                                                               : QStringLiteral("0"));
        m_atividades->FieldByName(QStringLiteral("ORDEM"))->SetValue(i);
        m_atividades->Post();
    }
}

void TmanAtividade::ModuloChange()
{
    if (cbModulos->currentIndex() < 0)
        return;
    Modulo = cbModulos->currentData().toLongLong();
    GravaOrdem();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        MontaArvore();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

void TmanAtividade::MontaArvore()
{
    QVector<TNoAtividade> nos;
    const TKxBookmark bookmark = m_atividades->GetBookmark();
    m_atividades->DisableControls();
    for (m_atividades->First(); !m_atividades->Eof(); m_atividades->Next())
        nos.append({Chave(m_atividades, "PK_ATIVIDADE"), Chave(m_atividades, "FK_ATIVIDADE"),
                    Texto(m_atividades, "NOME"), Texto(m_atividades, "GRUPO"),
                    m_atividades->FieldByName(QStringLiteral("ORDEM"))->AsInteger(), Texto(m_atividades, "STATUS")});
    if (m_atividades->BookmarkValid(bookmark))
        m_atividades->GotoBookmark(bookmark);
    m_atividades->EnableControls();
    std::stable_sort(nos.begin(), nos.end(), [](const TNoAtividade& a, const TNoAtividade& b) { return a.Ordem < b.Ordem; });

    const QString estado = std::exchange(Estado, QStringLiteral("aguarde"));
    Tree->clear();
    auto* raiz = new QTreeWidgetItem(Tree, {cbModulos->currentText()});
    raiz->setData(0, kChaveRole, Modulo);
    std::function<void(QTreeWidgetItem*, qint64)> filhos = [&](QTreeWidgetItem* pai, qint64 chavePai) {
        for (const TNoAtividade& no : std::as_const(nos)) {
            // Deactivated activities ("3") are not offered.
            if (no.Pai != chavePai || no.Status.compare(QLatin1String("3")) >= 0)
                continue;
            auto* item = new QTreeWidgetItem(pai, {no.Nome});
            item->setData(0, kChaveRole, no.Chave);
            if (no.Grupo == QLatin1String("1")) {
                filhos(item, no.Chave);
            } else {
                // Only a cell's rights are ticked; elsewhere the box only shows.
                if (!m_modoCelula)
                    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
                item->setCheckState(0, m_modoCelula && LocalizaLinha(no.Chave) ? Qt::Checked : Qt::Unchecked);
            }
            item->setExpanded(true);
        }
    };
    filhos(raiz, Modulo);
    raiz->setExpanded(true);
    Tree->setCurrentItem(raiz);
    Estado = estado;
    SelecionaNo(raiz);
}

QTreeWidgetItem* TmanAtividade::NoDaAtividade(qint64 atividade) const
{
    QList<QTreeWidgetItem*> pending;
    for (int i = 0; i < Tree->topLevelItemCount(); ++i)
        pending << Tree->topLevelItem(i);
    while (!pending.isEmpty()) {
        QTreeWidgetItem* node = pending.takeFirst();
        if (node->data(0, kChaveRole).toLongLong() == atividade)
            return node;
        for (int i = 0; i < node->childCount(); ++i)
            pending << node->child(i);
    }
    return nullptr;
}

bool TmanAtividade::Marcado(const QTreeWidgetItem* node)
{
    return node && node->data(0, Qt::CheckStateRole).isValid() && node->checkState(0) == Qt::Checked;
}

bool TmanAtividade::LocalizaLinha(qint64 atividade)
{
    if (!qCelulaAtividade->Active())
        return false;
    if (qCelulaAtividade->Locate(QStringLiteral("FK_ATIVIDADE"), atividade))
        return true;
    // Past the last row: nothing of another activity stays current.
    qCelulaAtividade->Last();
    qCelulaAtividade->Next();
    return false;
}

QString TmanAtividade::Tipo()
{
    TGRXMLProp* prop = GRXMLReader->FindProp(QStringLiteral("Definicoes.Tipo"));
    return prop ? prop->Value().trimmed().toUpper() : QString();
}

void TmanAtividade::SelecionaNo(QTreeWidgetItem* node)
{
    if (!node || !m_atividades || !m_atividades->Active())
        return;
    const qint64 chave = node->data(0, kChaveRole).toLongLong();
    if (!m_atividades->Locate(QStringLiteral("PK_ATIVIDADE"), chave)) {
        m_atividades->Last();
        m_atividades->Next();
    }
    CarregaDefinicao();
    if (m_modoCelula)
        LocalizaLinha(chave);
    AtualizaPaineis(node);
}

void TmanAtividade::AtualizaPaineis(QTreeWidgetItem* node)
{
    const bool ativa = m_atividades && m_atividades->Active() && !m_atividades->Eof() && !m_atividades->IsEmpty();
    edNome->setText(ativa ? Texto(m_atividades, "NOME") : QString());
    edSituacao->setText(ativa ? SituacaoTexto(Texto(m_atividades, "STATUS")) : QString());

    const bool marcado = Marcado(node);
    const QString tipo = Tipo();
    gbProgramacao->setVisible(marcado && tipo == QLatin1String("PROC"));
    gbPermissao->setVisible(marcado && tipo == QLatin1String("CAD"));

    const bool temLinha = qCelulaAtividade->Active() && !qCelulaAtividade->Eof() && !qCelulaAtividade->IsEmpty();
    LoadXml(XMLPar, temLinha ? qCelulaAtividade->FieldByName(QStringLiteral("PARAMETROS"))->AsString() : QString());
    const QString estado = std::exchange(Estado, QStringLiteral("aguarde"));
    chkInclusao->setChecked(PropSim(XMLPar, kInclusao));
    chkAlteracao->setChecked(PropSim(XMLPar, kAlteracao));
    chkExclusao->setChecked(PropSim(XMLPar, kExclusao));
    Estado = estado;
    PeriodicidadeChange();
}

void TmanAtividade::GravaLinha(qint64 atividade, bool marcado)
{
    const bool existe = LocalizaLinha(atividade);
    if (!marcado) {
        if (existe)
            qCelulaAtividade->Delete();
        return;
    }
    if (existe) {
        qCelulaAtividade->Edit();
    } else {
        qCelulaAtividade->Append();
        qCelulaAtividade->FieldByName(QStringLiteral("FK_ATIVIDADE"))->SetValue(atividade);
        qCelulaAtividade->FieldByName(QStringLiteral("FK_CELULA"))->SetValue(m_celula);
        qCelulaAtividade->FieldByName(QStringLiteral("PERIODICIDADE"))->SetAsString(QStringLiteral("0"));
        qCelulaAtividade->FieldByName(QStringLiteral("DIA"))->SetAsString(QStringLiteral("1"));
        qCelulaAtividade->FieldByName(QStringLiteral("HORA"))->SetAsString(QStringLiteral("00:00"));
        qCelulaAtividade->FieldByName(QStringLiteral("STATUS"))->SetAsString(QStringLiteral("1"));
        XMLPar->Clear();
        for (const QString& path : {kInclusao, kAlteracao, kExclusao})
            XMLPar->ForceProp(path)->SetValue(kSim);
    }
    try {
        qCelulaAtividade->FieldByName(QStringLiteral("PARAMETROS"))->SetAsString(XMLPar->GetXMLText());
        qCelulaAtividade->Post();
    } catch (...) {
        qCelulaAtividade->Cancel();
        throw;
    }
}

void TmanAtividade::AlternaNo(QTreeWidgetItem* node)
{
    if (!m_modoCelula || !Estado.isEmpty() || !node || node->childCount() > 0)
        return;
    // The tree reports the change, and MarcacaoAlterada writes the row.
    node->setCheckState(0, Marcado(node) ? Qt::Unchecked : Qt::Checked);
}

void TmanAtividade::MarcacaoAlterada(QTreeWidgetItem* node)
{
    if (!m_modoCelula || !Estado.isEmpty() || !node || node->childCount() > 0
        || !node->data(0, Qt::CheckStateRole).isValid())
        return;
    const qint64 chave = node->data(0, kChaveRole).toLongLong();
    const bool marcado = Marcado(node);
    const bool existe = LocalizaLinha(chave);
    if (marcado == existe)
        return;
    try {
        GravaLinha(chave, marcado);
    } catch (...) {
        // The tick shows what the cell holds: a row that could not be
        // written leaves it as it was.
        const QString estado = std::exchange(Estado, QStringLiteral("aguarde"));
        node->setCheckState(0, existe ? Qt::Checked : Qt::Unchecked);
        Estado = estado;
        throw;
    }
    if (Tree->currentItem() != node) {
        const QString estado = std::exchange(Estado, QStringLiteral("aguarde"));
        Tree->setCurrentItem(node);
        Estado = estado;
    }
    SelecionaNo(node);
}

void TmanAtividade::PermissaoClick()
{
    QTreeWidgetItem* node = Tree->currentItem();
    if (!Estado.isEmpty() || !m_modoCelula || !node || node->childCount() > 0 || !Marcado(node))
        return;
    KxProtege([&] {
        XMLPar->ForceProp(kInclusao)->SetValue(chkInclusao->isChecked() ? kSim : kNao);
        XMLPar->ForceProp(kAlteracao)->SetValue(chkAlteracao->isChecked() ? kSim : kNao);
        XMLPar->ForceProp(kExclusao)->SetValue(chkExclusao->isChecked() ? kSim : kNao);
        GravaLinha(node->data(0, kChaveRole).toLongLong(), true);
    });
}

void TmanAtividade::PeriodicidadeChange()
{
    const bool linha = qCelulaAtividade->Active() && !qCelulaAtividade->Eof() && !qCelulaAtividade->IsEmpty();
    const int periodicidade = linha ? Texto(qCelulaAtividade, "PERIODICIDADE").toInt() : 0;
    edHora->setVisible(periodicidade >= 1);
    cbDia->setVisible(periodicidade >= 2);
    cbMes->setVisible(periodicidade == 4);
    QStringList itens, chaves;
    if (periodicidade == 2) {
        cbDia->SetCaption(QStringLiteral("Dia da Semana"));
        itens = {QStringLiteral("Domingo"), QStringLiteral("Segunda"), QStringLiteral("Terça"), QStringLiteral("Quarta"),
                 QStringLiteral("Quinta"), QStringLiteral("Sexta"), QStringLiteral("Sábado")};
        for (int d = 1; d <= 7; ++d)
            chaves << QString::number(d);
    } else if (periodicidade >= 3) {
        cbDia->SetCaption(QStringLiteral("Dia do Mês"));
        for (int d = 1; d <= 31; ++d) {
            itens << QString::number(d) + QStringLiteral("º");
            chaves << QString::number(d);
        }
    } else {
        return;
    }
    if (cbDia->ItemsKey() != chaves) {
        cbDia->SetItemsKey(chaves);
        cbDia->SetItems(itens);
    }
}
