/*
 * Writes the accounting package's movement file for receivable instalments, or in mode "B" for
 * their write-offs. GeraArquivo loads the period's rows into m_dados and, when any exist, hands
 * them on to Escreve. For instalments the rows come from one statement; in mode "B" JuntaBaixas
 * merges five write-off statements into one in-memory table first. MontaLinha turns the current
 * row into one 32-field record. In mode "B" it replaces zero debit or credit accounts with the
 * financial preference accounts that ContaPreferencia caches in m_contas for the run.
 */
#include "exportacaosciduplicatashandle.h"

#include "exportacaoscidao.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxwaitsink.h"
#include "sqlcomando.h"

TExportacaoSCIDuplicatasHandle::TExportacaoSCIDuplicatasHandle() = default;
TExportacaoSCIDuplicatasHandle::~TExportacaoSCIDuplicatasHandle() = default;

void TExportacaoSCIDuplicatasHandle::GeraArquivo(const QString& caminho, const QDate& inicio, const QDate& fim)
{
    // Per-run state is reset first, including the account cache, so a second run on the same
    // handle neither inherits lines nor reuses preference accounts looked up for an earlier file.
    m_gravou = false;
    m_linhas.clear();
    m_contas.clear();
    // Mode is compared exactly with "B"; any other value, "T" included, takes the instalment
    // statement.
    if (Modo == QLatin1String("B")) {
        JuntaBaixas(inicio, fim);
    } else {
        m_dados = TExportacaoSCIDAO::SqlDuplicatas(Serie, inicio, fim).CriaQuery();
        m_dados->Open();
    }
    // Both modes are ordered by movement type, date and first note number, so the merged write-off
    // kinds end up interleaved by these keys.
    m_dados->SetIndexFields(QStringLiteral("TipoMovimento, Data, nfinicial"));
    // An empty period writes no file: the data set is released and the no-note message is shown
    // instead of calling Escreve.
    if (m_dados->IsEmpty()) {
        m_dados.reset();
        Mensagem(QString::fromUtf8(exportacaosci::kNenhumaNota), 0);
        return;
    }
    Escreve(caminho);
}

// The five value kinds of the write-offs in one in-memory table, kind after
// kind, with the columns of the principal's statement.
void TExportacaoSCIDuplicatasHandle::JuntaBaixas(const QDate& inicio, const QDate& fim)
{
    auto tabela = std::make_unique<TKxDataSet>();
    for (int tipo = 0; tipo <= 4; ++tipo) {
        auto d = TExportacaoSCIDAO::SqlBaixas(Serie, tipo, inicio, fim).CriaQuery();
        d->Open();
        // The columns come from the principal (kind 0) statement alone, so the table is created
        // once before any row is copied.
        if (tipo == 0) {
            for (int i = 0; i < d->FieldCount(); ++i) {
                TKxFieldDef def;
                def.Name = d->Fields(i)->FieldName();
                def.DataType = d->Fields(i)->DataType();
                def.Size = d->Fields(i)->Size();
                def.Precision = d->Fields(i)->Precision();
                tabela->FieldDefs().append(def);
            }
            tabela->CreateDataSet();
        }
        for (d->First(); !d->Eof(); d->Next()) {
            tabela->Append();
            for (int i = 0; i < d->FieldCount(); ++i) {
                TKxField* origem = d->Fields(i);
                // Later kinds are copied by field name; a column missing from the principal's
                // statement is dropped, and a column a kind lacks stays unset in that row.
                TKxField* destino = tabela->FindField(origem->FieldName());
                if (destino)
                    destino->SetValue(origem->Value());
            }
            tabela->Post();
        }
    }
    // The merged table takes the place of the query that mode "T" opens.
    m_dados = std::move(tabela);
}

QString TExportacaoSCIDuplicatasHandle::ContaPreferencia(const QString& tipo, const QString& tipoMovimento)
{
    // Example: kind "J" with movement "R" is cached under "J|R". The "0" fallback is cached too,
    // so each pair reaches the database at most once per GeraArquivo.
    const QString chave = tipo + QLatin1Char('|') + tipoMovimento;
    auto it = m_contas.constFind(chave);
    if (it != m_contas.constEnd())
        return *it;
    QString conta = QStringLiteral("0");
    const TSqlComando c = TExportacaoSCIDAO::SqlContaPreferencia(tipo, tipoMovimento);
    // SqlContaPreferencia gives no text for kinds other than D, J, M and O, so those skip the
    // query and keep "0".
    if (!c.Sql.isEmpty()) {
        const QVariant v = c.PrimeiroValor();
        if (v.isValid() && !v.isNull())
            conta = v.toString();
    }
    m_contas.insert(chave, conta);
    return conta;
}

QString TExportacaoSCIDuplicatasHandle::MontaLinha()
{
    const bool baixa = Modo == QLatin1String("B");
    const QString duplicata = Texto("NUMDUPLICATA");
    const int barra = duplicata.indexOf(QLatin1Char('/'));
    // The instalment: the two characters after the first "/" (the first two
    // without a "/").
    const qint64 parcela = exportacaosci::InteiroDoTexto(barra >= 0 ? duplicata.mid(barra + 1, 2) : duplicata.left(2));
    const QString cnpj = Texto("CNPJ");
    const QString ie = Texto("IE");
    const QString nfse = Texto("NUMERONFSE");
    // The NFS-e number wins when it is not blank; otherwise the note's first number is used, and
    // the result fills fields 5 and 6 alike.
    const qint64 numero =
        exportacaosci::InteiroDoTexto((nfse.trimmed().isEmpty() ? Texto("NFINICIAL") : nfse).trimmed());
    const QString tipo = Texto("TIPO");
    const QString tipoMov = Texto("TIPOMOVIMENTO");

    TLinhaSCI l;
    l.Inteiro(parcela);                                   // 1
    l.Texto(tipoMov);                                     // 2
    l.Texto(cnpj);                                        // 3
    // Only a document longer than 13 characters that also has an IE gets that IE, dots removed, as
    // a fixed field; otherwise "ISENTO" is written.
    if (cnpj.size() > 13 && !ie.isEmpty())                // 4
        l.Fixo(QString(ie).remove(QLatin1Char('.')));
    else
        l.Texto(QStringLiteral("ISENTO"));
    l.Inteiro(numero);                                    // 5
    l.Inteiro(numero);                                    // 6
    l.Data(Data("DATA"));                                 // 7
    l.Texto(Texto("UF"));                                 // 8
    l.Texto(Texto("SERIE"));                              // 9
    l.Texto(Texto("ESPECIE").trimmed());                  // 10
    l.Texto(Texto("MODELO").left(2));                     // 11
    l.Texto(Texto("CFOP"));                               // 12
    if (baixa) {                                          // 13-14
        const QString debito = Texto("CTADEBITO");
        const QString credito = Texto("CTACREDITO");
        // A stored account of "0" means none; either side then falls back to the same preference
        // account for the row's kind and movement type.
        l.Texto(debito == QLatin1String("0") ? ContaPreferencia(tipo, tipoMov) : debito);
        l.Texto(credito == QLatin1String("0") ? ContaPreferencia(tipo, tipoMov) : credito);
    } else {
        // Mode "T" leaves both account fields empty.
        l.Texto(QString(), 2);
    }
    l.Texto(Texto("HISTORICO"));                          // 15
    l.Numero(Numero("VALOR"));                            // 16
    if (baixa) {
        l.Texto(QString());                               // 17
        l.Data(Data("DATAPAGAMENTO"));                    // 18
        const qint64 cheque = Inteiro("NUMCHEQUE");       // 19
        // A cheque number of 0 becomes an empty field.
        l.Texto(cheque != 0 ? QString::number(cheque) : QString());
        l.Texto(QString(), 3);                            // 20-22
    } else {
        l.Data(Data("DATAVENCIMENTO"));                   // 17
        l.Texto(QString(), 2);                            // 18-19
        // 20: the document number without its leading zeros, "/" and at
        // most four characters of the instalment.
        QString texto;
        // Example: "000123/0002" becomes "123/0002", and "000123" without a slash becomes "123".
        if (barra >= 0)
            texto = QString::number(exportacaosci::InteiroDoTexto(duplicata.left(barra))) + QLatin1Char('/') +
                    duplicata.mid(barra + 1, 4);
        else
            texto = QString::number(exportacaosci::InteiroDoTexto(duplicata));
        l.Texto(texto.trimmed());
        l.Texto(Texto("NUMPROMISSORIA"));                 // 21
        l.Texto(Texto("NUMRECIBO"));                      // 22
    }
    // Fields 23 to 30 are eight fixed "0.00" values in both modes.
    l.Fixo(QStringLiteral("0.00"), 8);                    // 23-30
    l.Texto(tipo);                                        // 31
    l.Texto(QStringLiteral("0"));                         // 32
    return l.Fecha();
}
