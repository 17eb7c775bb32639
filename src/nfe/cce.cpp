#include "cce.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "kxexception.h"
#include "sqlcomando.h"

TCCe::TCCe(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(Fk_PedidoNota);
}

TCCe::~TCCe() = default;

void TCCe::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("CCE"));
    info->KeyField = QStringLiteral("Pk_CCe");
    info->GenerateKey = true;
    AddFields({QStringLiteral("Pk_CCe"), QStringLiteral("Fk_PedidoNota"), QStringLiteral("Seq"),
               QStringLiteral("Mensagem"), QStringLiteral("DataHora"), QStringLiteral("Xml"),
               QStringLiteral("IdEvento"), QStringLiteral("Situacao")});
}

int TCCe::ProximaSequencia(qint64 pkNota)
{
    const QVariant maior = TSqlComando{QStringLiteral("SELECT MAX(SEQ) FROM CCE WHERE FK_PEDIDONOTA = :PK"),
                                       {{QStringLiteral("PK"), pkNota}}}
                               .PrimeiroValor();
    return (maior.isNull() ? 0 : maior.toInt()) + 1;
}

bool TCCe::Registrada()
{
    // The protocol is stored only for a registered event; the reason text
    // alone covers letters stored before.
    if (!GetFieldAsString(IdEvento).trimmed().isEmpty())
        return true;
    return GetFieldAsString(Situacao).trimmed().compare(QStringLiteral("Evento registrado e vinculado a NF-e"),
                                                        Qt::CaseInsensitive) == 0;
}

void TCCe::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    if (code != beBeforeApply || IsEmpty() || GetFieldAsInteger(Seq) > 0)
        return;
    // Counted here, in the transaction that writes the letter, and not when
    // the letter was opened on screen: another letter saved in between
    // (here or at another workstation) already holds that number.
    const int seq = ProximaSequencia(GetFieldAsLargeInt(Fk_PedidoNota));
    if (seq > MaximoCartas)
        throw EKxError(QStringLiteral("-A NF-e já tem %1 cartas de correção, o máximo que a SEFAZ aceita.")
                           .arg(MaximoCartas));
    SetFieldAsInteger(Seq, seq);
    Post();
}
