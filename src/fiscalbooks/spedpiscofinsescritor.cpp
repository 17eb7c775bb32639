#include "spedpiscofinsescritor.h"

#include "kxcp1252.h"
#include "kxexception.h"

#include <QFileInfo>
#include <QSaveFile>

TRegistroEfd& TRegistroEfd::Filho(const QString& registro)
{
    Filhos.push_back(std::make_unique<TRegistroEfd>(registro));
    return *Filhos.back();
}

TRegistroEfd& TRegistroEfd::Txt(const QString& texto)
{
    Campos << texto.trimmed();
    return *this;
}

TRegistroEfd& TRegistroEfd::Num(const TKxDecimal& valor, int casas)
{
    QString t = valor.Rescaled(casas).ToString();
    if (t.startsWith(u'-') && t.mid(1).remove(u'.').remove(u'0').isEmpty())
        t.remove(0, 1);
    if (casas > 0 && !t.contains(u'.'))
        t += u'.' + QString(casas, u'0');
    Campos << t.replace(u'.', u',');
    return *this;
}

TRegistroEfd& TRegistroEfd::Int(qint64 valor)
{
    Campos << QString::number(valor);
    return *this;
}

TRegistroEfd& TRegistroEfd::Data(const QDate& data)
{
    Campos << (data.isValid() ? data.toString(QStringLiteral("ddMMyyyy")) : QString());
    return *this;
}

const QString TSpedPisCofinsEscritor::Versao = QStringLiteral("003");

QDate TSpedPisCofinsEscritor::InicioLeiaute()
{
    return QDate(2012, 7, 1);
}

QDate TSpedPisCofinsEscritor::FimLeiaute()
{
    return QDate(2017, 12, 31);
}

const QHash<QString, int>& TSpedPisCofinsEscritor::CamposDoLeiaute()
{
    static const QHash<QString, int> campos{
        {"0000", 14}, {"0001", 2},  {"0100", 14}, {"0110", 5},  {"0140", 9},  {"0150", 13}, {"0190", 3},
        {"0200", 12}, {"0400", 3},  {"0990", 2},  {"A001", 2},  {"A010", 2},  {"A100", 21}, {"A170", 18},
        {"A990", 2},  {"C001", 2},  {"C010", 3},  {"C100", 29}, {"C170", 37}, {"C400", 5},  {"C405", 7},
        {"C481", 10}, {"C485", 10}, {"C990", 2},  {"D001", 2},  {"D010", 2},  {"D100", 23}, {"D101", 9},
        {"D105", 9},  {"D990", 2},  {"F001", 2},  {"F990", 2},  {"I001", 2},  {"I990", 2},  {"M001", 2},
        {"M100", 15}, {"M200", 13}, {"M210", 13}, {"M600", 13}, {"M610", 13}, {"M990", 2},  {"P001", 2},
        {"P990", 2},  {"1001", 2},  {"1990", 2},  {"9001", 2},  {"9900", 3},  {"9990", 2},  {"9999", 2}};
    return campos;
}

TSpedPisCofinsEscritor::TSpedPisCofinsEscritor() = default;
TSpedPisCofinsEscritor::~TSpedPisCofinsEscritor() = default;

void TSpedPisCofinsEscritor::IniciaGeracao()
{
    if (!DataInicial.isValid())
        throw EKxError(QStringLiteral("-Informe a data inicial das informações contidas no arquivo!"));
    if (!DataFinal.isValid())
        throw EKxError(QStringLiteral("-Informe a data final das informações contidas no arquivo!"));
    const QFileInfo info(Arquivo.trimmed());
    if (Arquivo.trimmed().isEmpty() || info.fileName().isEmpty() || info.path().isEmpty())
        throw EKxError(QStringLiteral("-Caminho ou nome do arquivo não informado!"));
    if (DataInicial > DataFinal)
        throw EKxError(QStringLiteral("-A data inicial é posterior à data final do período."));
    if (DataInicial < InicioLeiaute() || DataFinal > FimLeiaute())
        throw EKxError(QStringLiteral("-O período de %1 a %2 está fora do leiaute \"003\" da EFD-Contribuições, o "
                                      "último leiaute suportado, que atende os períodos de %3 a %4. Nenhum "
                                      "arquivo gerado.")
                           .arg(DataInicial.toString(QStringLiteral("dd/MM/yyyy")),
                                DataFinal.toString(QStringLiteral("dd/MM/yyyy")),
                                InicioLeiaute().toString(QStringLiteral("dd/MM/yyyy")),
                                FimLeiaute().toString(QStringLiteral("dd/MM/yyyy"))));
    m_0000.reset();
    m_blocos.clear();
    m_escritos.clear();
    m_saida.clear();
    m_texto.clear();
    m_tipos.clear();
    m_contagem.clear();
    m_total = 0;
    m_iniciado = true;
}

TRegistroEfd& TSpedPisCofinsEscritor::Registro0000()
{
    if (!m_0000)
        m_0000 = std::make_unique<TRegistroEfd>(QStringLiteral("0000"));
    return *m_0000;
}

TRegistroEfd& TSpedPisCofinsEscritor::Adiciona(QChar bloco, const QString& registro)
{
    auto& lista = m_blocos[bloco.unicode()];
    lista.push_back(std::make_unique<TRegistroEfd>(registro));
    return *lista.back();
}

void TSpedPisCofinsEscritor::SemDados(QChar bloco, bool semDados)
{
    m_semDados[bloco] = semDados;
}

bool TSpedPisCofinsEscritor::TemRegistros(QChar bloco) const
{
    const auto it = m_blocos.find(bloco.unicode());
    return it != m_blocos.end() && !it->second.empty();
}

QString TSpedPisCofinsEscritor::OrdemBlocos() const
{
    // Block I exists from the periods of 2014 on.
    return DataInicial.year() >= 2014 ? QStringLiteral("0ACDFIMP1") : QStringLiteral("0ACDFMP1");
}

void TSpedPisCofinsEscritor::Linha(const QString& registro, const QStringList& campos)
{
    const auto esperado = CamposDoLeiaute().constFind(registro);
    if (esperado == CamposDoLeiaute().constEnd() || esperado.value() != campos.size() + 1)
        throw EKxError(QStringLiteral("Registro %1 com %2 campos, o leiaute \"003\" pede %3.")
                           .arg(registro)
                           .arg(campos.size() + 1)
                           .arg(esperado == CamposDoLeiaute().constEnd() ? 0 : esperado.value()));
    m_texto += u'|';
    m_texto += registro;
    m_texto += u'|';
    for (const QString& c : campos) {
        m_texto += c;
        m_texto += u'|';
    }
    m_texto += QLatin1String("\r\n");
    int& n = m_contagem[registro];
    if (n == 0)
        m_tipos << registro;
    ++n;
    ++m_total;
    ++m_linhasBloco;
}

void TSpedPisCofinsEscritor::Emite(const TRegistroEfd& r)
{
    Linha(r.Registro, r.Campos);
    for (const auto& f : r.Filhos)
        Emite(*f);
}

void TSpedPisCofinsEscritor::EscreveBloco(QChar bloco)
{
    if (!m_iniciado)
        throw EKxError(QStringLiteral("Geração da EFD-Contribuições não iniciada."));
    const QString ordem = OrdemBlocos();
    const qsizetype ate = ordem.indexOf(bloco);
    if (ate < 0)
        throw EKxError(QStringLiteral("Bloco %1 fora da EFD-Contribuições deste período.").arg(bloco));
    for (qsizetype i = 0; i <= ate; ++i) {
        const QChar b = ordem.at(i);
        if (m_escritos.contains(b))
            continue;
        m_escritos += b;
        m_linhasBloco = 0;
        if (b == u'0') {
            if (!m_0000)
                throw EKxError(QStringLiteral("Registro 0000 não preenchido."));
            Linha(m_0000->Registro, m_0000->Campos);
        }
        const QString prefixo(b);
        const bool semDados = m_semDados.value(b, !TemRegistros(b));
        Linha(prefixo + QStringLiteral("001"), {semDados ? QStringLiteral("1") : QStringLiteral("0")});
        const auto it = m_blocos.find(b.unicode());
        if (it != m_blocos.end()) {
            for (const auto& r : it->second)
                Emite(*r);
            m_blocos.erase(it);
        }
        Linha(prefixo + QStringLiteral("990"), {QString::number(m_linhasBloco + 1)});
    }
}

void TSpedPisCofinsEscritor::Conclui()
{
    EscreveBloco(u'1');
    m_linhasBloco = 0;
    Linha(QStringLiteral("9001"), {QStringLiteral("0")});
    // 9900 of every type written, of 9900 itself, 9990 and 9999.
    QStringList tipos = m_tipos;
    tipos << QStringLiteral("9900") << QStringLiteral("9990") << QStringLiteral("9999");
    tipos.removeDuplicates();
    const int linhas9900 = int(tipos.size());
    for (const QString& t : std::as_const(tipos)) {
        const int n = t == QLatin1String("9900") ? linhas9900 : (t == QLatin1String("9990") || t == QLatin1String("9999")) ? 1 : m_contagem.value(t);
        Linha(QStringLiteral("9900"), {t, QString::number(n)});
    }
    Linha(QStringLiteral("9990"), {QString::number(m_linhasBloco + 2)});
    Linha(QStringLiteral("9999"), {QString::number(m_total + 1)});

    m_saida = KxCp1252Encode(m_texto);
    m_texto.clear();
    QSaveFile f(Arquivo);
    if (!f.open(QIODevice::WriteOnly))
        throw EKxError(QStringLiteral("-Não foi possível criar o arquivo %1: %2").arg(Arquivo, f.errorString()));
    f.write(m_saida);
    if (!f.commit())
        throw EKxError(QStringLiteral("-Não foi possível gravar o arquivo %1: %2").arg(Arquivo, f.errorString()));
    m_iniciado = false;
}
