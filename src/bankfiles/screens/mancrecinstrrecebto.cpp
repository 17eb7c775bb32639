#include "mancrecinstrrecebto.h"

#include "dmcnabprocenv.h"

#include "kxmessagesink.h"
#include "kxrounding.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace mancrecinstrrecebto {

QLineEdit* Texto(QWidget* pai, const char* nome, int tamanho)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaxLength(tamanho);
    return e;
}

QComboBox* Instrucao(QWidget* pai, const char* nome)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

}  // namespace mancrecinstrrecebto

TmanCRecInstrRecebto::TmanCRecInstrRecebto(TdmCNABProcEnv* dm, QWidget* parent) : QFrame(parent), m_dm(dm)
{
    using namespace mancrecinstrrecebto;
    setObjectName(QStringLiteral("manCRecInstrRecebto"));
    auto* raiz = new QHBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);

    auto* mora = new QGroupBox(QString::fromUtf8(" Mora Diária "), this);
    auto* gm = new QGridLayout(mora);
    ValorMoraDiaria = Texto(mora, "ValorMoraDiaria", 18);
    DtMoraDiariaApartir = Texto(mora, "DtMoraDiariaApartir", 10);
    DtMoraDiariaApartir->setInputMask(QStringLiteral("99/99/9999;_"));
    gm->addWidget(new QLabel(QString::fromUtf8("Mora Diária"), mora), 0, 0);
    gm->addWidget(ValorMoraDiaria, 1, 0);
    gm->addWidget(new QLabel(QString::fromUtf8("Data Mora Diária a partir"), mora), 2, 0);
    gm->addWidget(DtMoraDiariaApartir, 3, 0);
    raiz->addWidget(mora);

    auto* outros = new QGroupBox(QStringLiteral(" Outros "), this);
    auto* go = new QGridLayout(outros);
    NumBancario = Texto(outros, "NumBancario", 30);
    DiasProtesto = new QSpinBox(outros);
    DiasProtesto->setObjectName(QStringLiteral("DiasProtesto"));
    DiasProtesto->setRange(0, 999);
    go->addWidget(new QLabel(QString::fromUtf8("Nro.Bancário"), outros), 0, 0);
    go->addWidget(NumBancario, 1, 0);
    go->addWidget(new QLabel(QStringLiteral("Qtde. de Dias p/ Protesto"), outros), 2, 0);
    go->addWidget(DiasProtesto, 3, 0);
    raiz->addWidget(outros);

    auto* instr = new QGroupBox(QString::fromUtf8(" Instruções de Cobrança  "), this);
    auto* gi = new QGridLayout(instr);
    FK_InstrucaoCobBanco1 = Instrucao(instr, "FK_InstrucaoCobBanco1");
    FK_InstrucaoCobBanco2 = Instrucao(instr, "FK_InstrucaoCobBanco2");
    gi->addWidget(new QLabel(QString::fromUtf8("1º Instrução de Cobrança"), instr), 0, 0);
    gi->addWidget(FK_InstrucaoCobBanco1, 1, 0);
    gi->addWidget(new QLabel(QString::fromUtf8("2º Instrução de Cobrança"), instr), 2, 0);
    gi->addWidget(FK_InstrucaoCobBanco2, 3, 0);
    raiz->addWidget(instr, 1);

    for (QLineEdit* e : {ValorMoraDiaria, DtMoraDiariaApartir, NumBancario})
        connect(e, &QLineEdit::editingFinished, this, [this] { ValidaDados(); });
    connect(DiasProtesto, &QSpinBox::valueChanged, this, [this] {
        AtualizaInstrucoes();
        ValidaDados();
    });
    for (QComboBox* c : {FK_InstrucaoCobBanco1, FK_InstrucaoCobBanco2})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { ValidaDados(); });
    SetHabilitado(false);
}

void TmanCRecInstrRecebto::CarregaInstrucoes()
{
    const QList<QPair<qint64, QString>> lista = m_dm->InstrucoesBanco();
    m_mostrando = true;
    for (QComboBox* c : {FK_InstrucaoCobBanco1, FK_InstrucaoCobBanco2}) {
        c->clear();
        c->addItem(QString(), 0);
        for (const auto& [chave, descricao] : lista)
            c->addItem(descricao, chave);
    }
    m_mostrando = false;
}

void TmanCRecInstrRecebto::SetTitulo(qint64 chave)
{
    m_chave = chave;
    Mostra();
    SetHabilitado(chave > 0);
}

void TmanCRecInstrRecebto::SetHabilitado(bool habilitado)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ValorMoraDiaria, DtMoraDiariaApartir, NumBancario, DiasProtesto})
        w->setEnabled(habilitado);
    AtualizaInstrucoes();
    if (!habilitado) {
        FK_InstrucaoCobBanco1->setEnabled(false);
        FK_InstrucaoCobBanco2->setEnabled(false);
    }
}

void TmanCRecInstrRecebto::AtualizaInstrucoes()
{
    // A protest takes the place of both instructions in the file.
    const bool livre = DiasProtesto->isEnabled() && DiasProtesto->value() < 1;
    FK_InstrucaoCobBanco1->setEnabled(livre);
    FK_InstrucaoCobBanco2->setEnabled(livre);
}

void TmanCRecInstrRecebto::Mostra()
{
    m_mostrando = true;
    const TdmCNABProcEnv::TInstrucaoTitulo i = m_dm->Instrucao(m_chave);
    ValorMoraDiaria->setText(m_chave > 0 ? FormatMoney(i.ValorMoraApartir.ToDouble()) : QString());
    DtMoraDiariaApartir->setText(i.DtMoraApartir.isValid() ? i.DtMoraApartir.toString(QStringLiteral("dd/MM/yyyy"))
                                                            : QString());
    NumBancario->setText(i.NumBancario);
    DiasProtesto->setValue(i.DiasProtesto);
    FK_InstrucaoCobBanco1->setCurrentIndex(qMax(0, FK_InstrucaoCobBanco1->findData(i.Instrucao1)));
    FK_InstrucaoCobBanco2->setCurrentIndex(qMax(0, FK_InstrucaoCobBanco2->findData(i.Instrucao2)));
    m_mostrando = false;
    AtualizaInstrucoes();
}

bool TmanCRecInstrRecebto::ValidaDados()
{
    if (m_mostrando || m_chave <= 0)
        return true;
    TdmCNABProcEnv::TInstrucaoTitulo i = m_dm->Instrucao(m_chave);
    TKxDecimal valor(0, 2);
    const QString textoValor = ValorMoraDiaria->text().trimmed();
    if (!textoValor.isEmpty() && (!TKxDecimal::TryParse(textoValor, &valor) || valor.Sign() < 0)) {
        Mensagem(QString::fromUtf8("Valor da mora diária inválido!"));
        ValorMoraDiaria->setFocus();
        return false;
    }
    QDate data;
    const QString textoData = DtMoraDiariaApartir->text();
    if (QString(textoData).remove(u'/').trimmed().remove(u'_').size() > 0) {
        data = QDate::fromString(textoData, QStringLiteral("dd/MM/yyyy"));
        if (!data.isValid()) {
            Mensagem(QString::fromUtf8("Data da mora diária inválida!"));
            DtMoraDiariaApartir->setFocus();
            return false;
        }
    }
    i.ValorMoraApartir = valor;
    i.DtMoraApartir = data;
    i.NumBancario = NumBancario->text().trimmed();
    i.DiasProtesto = DiasProtesto->value();
    i.Instrucao1 = FK_InstrucaoCobBanco1->currentData().toLongLong();
    i.Instrucao2 = FK_InstrucaoCobBanco2->currentData().toLongLong();
    m_dm->SetInstrucao(m_chave, i);
    return true;
}
