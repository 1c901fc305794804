// UyumSoft's e-invoice and e-archive web service `IIntegration`: its binding, the message types of
// its operations, the WS-Security user-name header and a client with one method per operation.
#pragma once

#include "einvoice/integrators/uyumsoft/uyumsoftubl.h"
#include "platform/soap/soapclient.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vp::uyumsoft {

// Enumerations; values travel by their names, in ordinal order.

enum class InvoiceStatus {
    // Each position is an index into EnumNames<InvoiceStatus>::names(), so an added state goes
    // into both lists at the same place. Draft, at 0, is also what a Status member holds before
    // anything is read.
    Draft,
    Canceled,
    Queued,
    Processing,
    SentToGib,
    Approved,
    // The spelling is the same in the table of names and therefore on the wire. Correcting it
    // there would make the state unreadable.
    WaitingForAprovement,
    Declined,
    Return,
    EArchivedCanceled,
    Error
};
// What a sender asks for in InvoiceInfo. The underscore of Automated_ exists in C++ only; the
// value travels as Automated.
enum class InvoiceScenarioChoosen { Automated_, eInvoice, eArchive, MusteArchive };
// The scenario that an invoice has, as returned in InvoiceIdentity. It has fewer values than
// InvoiceScenarioChoosen and other positions, so convert between them by name.
enum class InvoiceScenarioType { eInvoice, eArchive };
enum class InvoiceDeliveryType { Paper, Electronic };
// The verdict on an invoice, sent in DocumentResponseInfo. How far the sending of that verdict has
// come is told by DocumentResponseEntityStatus.
enum class DocumentResponseStatus { Approved, Declined, Return };
enum class DocumentResponseEntityStatus { Waiting, Queued, Processing, SentToGib, Success, Error };
/// The withholding codes 301 to 306, 308 to 321, 350, 601 to 623 and 650, in that order; each
/// travels as its three digits.
enum class eArsivRaporuFaturaVergiBilgisiTevkifatTevkifatKodu : int {};

// These specializations have to be declared before anything uses EnumNames for the enum, which is
// why they stand ahead of the message types and not beside the code that reads them.
template <> struct EnumNames<InvoiceStatus>
{
    static const QStringList &names();
};
template <> struct EnumNames<InvoiceScenarioChoosen>
{
    static const QStringList &names();
};
template <> struct EnumNames<InvoiceScenarioType>
{
    static const QStringList &names();
};
template <> struct EnumNames<InvoiceDeliveryType>
{
    static const QStringList &names();
};
template <> struct EnumNames<DocumentResponseStatus>
{
    static const QStringList &names();
};
// The enum above has no enumerators, so this table alone gives its values a meaning: static_cast
// of 21 is the code 601, while a cast of 601 lies outside the 45 entries.
template <> struct EnumNames<eArsivRaporuFaturaVergiBilgisiTevkifatTevkifatKodu>
{
    static const QStringList &names();
};
template <> struct EnumNames<DocumentResponseEntityStatus>
{
    static const QStringList &names();
};

// Gives a message type its name and namespace as static functions, which callFor reads through
// R::xmlName(). A derived type has to repeat the macro with its own name; without it, it would
// answer with the name of its base.
#define VP_SERVICE_CLASS(name)                                                                     \
    static QString xmlName() { return QStringLiteral(name); }                                      \
    static QString xmlNs() { return kServiceNamespace; }

// Request types.

struct PagedQueryContext
{
    // The page fields shared by the queries. They are attributes of the query's element, so a type
    // derived from this one carries its paging on itself and not in a child.
    VP_SERVICE_CLASS("PagedQueryContext")
    int PageIndex = 0;
    // Zero until the caller sets it; no page size is filled in on the way to the request.
    int PageSize = 0;
    // One function describes the type for each kind of visitor, so reading and writing cannot
    // disagree about a name or a form. It is not virtual: a derived type hides it and must call it
    // explicitly, or the inherited members are lost.
    template <typename V> void visit(V &v)
    {
        v.attribute(QStringLiteral("PageIndex"), PageIndex);
        v.attribute(QStringLiteral("PageSize"), PageSize);
    }
};

// The static type decides what is written. An InboxInvoiceQueryModel passed where this type is
// expected, as in GetOutboxInvoices, goes out as an InvoiceQueryModel without its two extra flags.
struct InvoiceQueryModel : PagedQueryContext
{
    VP_SERVICE_CLASS("InvoiceQueryModel")
    std::optional<QDateTime> ExecutionStartDate;
    // Either end of the period can be left unset on its own, and nothing here checks that the
    // start comes before the end.
    std::optional<QDateTime> ExecutionEndDate;
    // An unset list and an empty one are different values here; InvoiceListQueryModel, with its
    // plain lists, cannot express that difference.
    std::optional<QStringList> InvoiceIds;
    template <typename V> void visit(V &v)
    {
        // The base members are visited first, as in the other derived types, so the inherited part
        // precedes the part added here.
        PagedQueryContext::visit(v);
        // Optional dates go through nillable throughout this header, while a date that is always
        // present is a plain QDateTime given to attribute or element.
        v.nillable(QStringLiteral("ExecutionStartDate"), ExecutionStartDate);
        v.nillable(QStringLiteral("ExecutionEndDate"), ExecutionEndDate);
        // A list with a holder: the first name is that of the holder and the second that of its
        // items, so two ids give InvoiceIds with two string children.
        v.list(QStringLiteral("InvoiceIds"), QStringLiteral("string"), InvoiceIds);
    }
};

// Both flags are false unless set, so a plain query asks neither for marking nor for new invoices
// only.
struct InboxInvoiceQueryModel : InvoiceQueryModel
{
    VP_SERVICE_CLASS("InboxInvoiceQueryModel")
    bool SetTaken = false;
    // This limits what is returned, whereas SetTaken asks for a change of state at the service.
    // They are independent, so a caller may set one without the other.
    bool OnlyNewestInvoices = false;
    template <typename V> void visit(V &v)
    {
        InvoiceQueryModel::visit(v);
        v.attribute(QStringLiteral("SetTaken"), SetTaken);
        v.attribute(QStringLiteral("OnlyNewestInvoices"), OnlyNewestInvoices);
    }
};

// All three values are optional attributes; an unset one is kept apart from an empty text.
struct CustomerInfo
{
    VP_SERVICE_CLASS("CustomerInfo")
    std::optional<QString> VknTckn, Alias, Title;
    template <typename V> void visit(V &v)
    {
        v.attribute(QStringLiteral("VknTckn"), VknTckn);
        v.attribute(QStringLiteral("Alias"), Alias);
        v.attribute(QStringLiteral("Title"), Title);
    }
};

struct NewGenerationPaymentRecorderInformation
{
    VP_SERVICE_CLASS("NewGenerationPaymentRecorderInformation")
    std::optional<QString> PaperNumber;
    // Not optional, and a default QDateTime is invalid, so set the date before the structure is
    // attached to an invoice.
    QDateTime PaperDate;
    std::optional<QString> SerialNumber, ZNumber;
    template <typename V> void visit(V &v)
    {
        v.attribute(QStringLiteral("PaperNumber"), PaperNumber);
        v.attribute(QStringLiteral("PaperDate"), PaperDate);
        v.attribute(QStringLiteral("SerialNumber"), SerialNumber);
        v.attribute(QStringLiteral("ZNumber"), ZNumber);
    }
};

struct ShipmentCarier
{
    VP_SERVICE_CLASS("ShipmentCarier")
    std::optional<QString> SenderTcknVkn, SenderName;
    template <typename V> void visit(V &v)
    {
        v.attribute(QStringLiteral("SenderTcknVkn"), SenderTcknVkn);
        v.attribute(QStringLiteral("SenderName"), SenderName);
    }
};

// Mixes an optional date with an optional nested structure; the carrier can be missing while the
// send date is known, and the reverse.
struct ShipmentInformation
{
    VP_SERVICE_CLASS("ShipmentInformation")
    std::optional<QDateTime> SendDate;
    // Carier is the spelling of the element as well as of the member and its type. The string
    // given to visit is what counts on the wire.
    std::optional<ShipmentCarier> Carier;
    template <typename V> void visit(V &v)
    {
        v.nillable(QStringLiteral("SendDate"), SendDate);
        v.element(QStringLiteral("Carier"), Carier);
    }
};

// All of its members are child elements, in contrast to CustomerInfo, whose members are
// attributes. The choice belongs to the message format, so a member cannot be moved from one form
// to the other for tidiness.
struct InternetSalesInformation
{
    VP_SERVICE_CLASS("InternetSalesInformation")
    std::optional<QString> WebAddress, PaymentMidierName, PaymentType;
    std::optional<QDateTime> PaymentDate;
    // Three levels deep: the sales information holds the shipment, and that holds the carrier.
    // Each level can be unset on its own.
    std::optional<ShipmentInformation> ShipmentInfo;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("WebAddress"), WebAddress);
        v.element(QStringLiteral("PaymentMidierName"), PaymentMidierName);
        v.element(QStringLiteral("PaymentType"), PaymentType);
        v.nillable(QStringLiteral("PaymentDate"), PaymentDate);
        v.element(QStringLiteral("ShipmentInfo"), ShipmentInfo);
    }
};

// One withholding line. The rate and the total are both supplied by whoever fills it; neither is
// worked out from the other here.
struct EArchiveWithHoldingInformation
{
    // The code that follows starts at position 0, which is 301 and not "no code". A line whose
    // code was forgotten therefore looks like a valid 301.
    VP_SERVICE_CLASS("EArchiveWithHoldingInformation")
    eArsivRaporuFaturaVergiBilgisiTevkifatTevkifatKodu Code {};
    double Rate = 0;
    double Total = 0;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("Code"), Code);
        v.element(QStringLiteral("Rate"), Rate);
        v.element(QStringLiteral("Total"), Total);
    }
};

struct EArchiveInvoiceInformation
{
    // The delivery type starts as Paper, so electronic delivery has to be chosen explicitly.
    VP_SERVICE_CLASS("EArchiveInvoiceInformation")
    InvoiceDeliveryType DeliveryType = InvoiceDeliveryType::Paper;
    // The member and its element lack a letter that the type's name has. The element name is the
    // string in visit, so keep both spellings as they are.
    std::optional<NewGenerationPaymentRecorderInformation> NewGenerationPamentRecorderInfo;
    std::optional<InternetSalesInformation> InternetSalesInfo;
    // A plain list, so having no withholdings and not stating them are the same thing.
    QList<EArchiveWithHoldingInformation> WithHoldings;
    template <typename V> void visit(V &v)
    {
        v.attribute(QStringLiteral("DeliveryType"), DeliveryType);
        v.element(
            QStringLiteral("NewGenerationPamentRecorderInfo"), NewGenerationPamentRecorderInfo);
        v.element(QStringLiteral("InternetSalesInfo"), InternetSalesInfo);
        // Given to element with one name only: there is no second name for items, so the entries
        // repeat under WithHoldings itself. Notification in InvoiceInfo is a list with a holder
        // instead.
        v.element(QStringLiteral("WithHoldings"), WithHoldings);
    }
};

// Each format is a separate flag and all start false, so an attachment structure left untouched
// asks for no format.
struct MailAttachmentInformation
{
    VP_SERVICE_CLASS("MailAttachmentInformation")
    bool Xml = false;
    bool Pdf = false;
    bool Html = false;
    template <typename V> void visit(V &v)
    {
        v.attribute(QStringLiteral("Xml"), Xml);
        v.attribute(QStringLiteral("Pdf"), Pdf);
        v.attribute(QStringLiteral("Html"), Html);
    }
};

// The settings of one mailing. An InvoiceInfo can hold several, each with its own recipient text,
// subject and attachment choice.
struct MailingInformation
{
    VP_SERVICE_CLASS("MailingInformation")
    bool EnableNotification = false;
    std::optional<QString> To_, BodyXsltIdentifier, EmailAccountIdentifier;
    std::optional<QString> Subject;
    std::optional<MailAttachmentInformation> Attachment;
    template <typename V> void visit(V &v)
    {
        v.attribute(QStringLiteral("EnableNotification"), EnableNotification);
        // Names such as To_, Message_ and Type_ are handed to the visitor with their underscore.
        // Code that builds an element by hand, like SetXsltView, has to call wireName itself.
        v.attribute(QStringLiteral("To_"), To_);
        v.attribute(QStringLiteral("BodyXsltIdentifier"), BodyXsltIdentifier);
        v.attribute(QStringLiteral("EmailAccountIdentifier"), EmailAccountIdentifier);
        v.element(QStringLiteral("Subject"), Subject);
        v.element(QStringLiteral("Attachment"), Attachment);
    }
};

// Used in both directions: SendInvoice and SaveAsDraft write it, and the invoice queries read it
// back in their answers. A change to its visit affects both.
struct InvoiceInfo
{
    VP_SERVICE_CLASS("InvoiceInfo")
    std::optional<QString> LocalDocumentId, ExtraInformation;
    // The invoice is optional, so an entry read from an answer may lack it; test before use.
    std::optional<UyumInv> Invoice;
    std::optional<CustomerInfo> TargetCustomer;
    // Set for the details that only an e-archive invoice has; the choice of the scenario is a
    // separate member and is not derived from it.
    std::optional<EArchiveInvoiceInformation> EArchiveInvoiceInfo;
    InvoiceScenarioChoosen Scenario = InvoiceScenarioChoosen::Automated_;
    // Optional around a list, so "no notification given" stays distinct from "an empty list of
    // mailings".
    std::optional<QList<MailingInformation>> Notification;
    template <typename V> void visit(V &v)
    {
        v.attribute(QStringLiteral("LocalDocumentId"), LocalDocumentId);
        v.attribute(QStringLiteral("ExtraInformation"), ExtraInformation);
        v.element(QStringLiteral("Invoice"), Invoice);
        v.element(QStringLiteral("TargetCustomer"), TargetCustomer);
        v.element(QStringLiteral("EArchiveInvoiceInfo"), EArchiveInvoiceInfo);
        v.element(QStringLiteral("Scenario"), Scenario);
        // The items are called Mailing and not MailingInformation, so the type's own name does not
        // appear on them: the holder Notification contains Mailing elements.
        v.list(QStringLiteral("Notification"), QStringLiteral("Mailing"), Notification);
    }
};

// A remark on a single invoice line, tied to it by number. The number starts as 0 and has to be
// set by the caller.
struct LineResponseInfo
{
    VP_SERVICE_CLASS("LineResponseInfo")
    int LineNumber = 0;
    std::optional<QString> Description;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("LineNumber"), LineNumber);
        v.element(QStringLiteral("Description"), Description);
    }
};

// One verdict on one invoice; SendDocumentResponse takes a list of them, so several invoices can
// be answered in one request.
struct DocumentResponseInfo
{
    VP_SERVICE_CLASS("DocumentResponseInfo")
    std::optional<QList<LineResponseInfo>> LineResponses;
    std::optional<QString> InvoiceId;
    // Approved is the starting value. Code that means to decline or return an invoice must set
    // this, since a forgotten assignment sends an approval.
    DocumentResponseStatus ResponseStatus = DocumentResponseStatus::Approved;
    std::optional<QString> Reason;
    template <typename V> void visit(V &v)
    {
        // Here the item name equals the type's name, unlike the Mailing items of InvoiceInfo.
        v.list(QStringLiteral("LineResponses"), QStringLiteral("LineResponseInfo"), LineResponses);
        v.element(QStringLiteral("InvoiceId"), InvoiceId);
        v.element(QStringLiteral("ResponseStatus"), ResponseStatus);
        v.element(QStringLiteral("Reason"), Reason);
    }
};

// Both members are attributes of the request element. CancelDate has no "unset" form, and a
// default QDateTime is invalid, so the caller has to give the date.
struct EArchiveCancelInvoiceContext
{
    VP_SERVICE_CLASS("EArchiveCancelInvoiceContext")
    std::optional<QString> InvoiceId;
    QDateTime CancelDate;
    template <typename V> void visit(V &v)
    {
        v.attribute(QStringLiteral("InvoiceId"), InvoiceId);
        v.attribute(QStringLiteral("CancelDate"), CancelDate);
    }
};

// Result types.

struct Response
{
    // The base of the results. Each derived type repeats its own name and calls this visit first,
    // so success and message are read the same way for each operation.
    VP_SERVICE_CLASS("Response")
    bool IsSucceded = false;
    // Optional, because an answer need not carry a message; test it before showing it to the user.
    std::optional<QString> Message_;
    template <typename V> void visit(V &v)
    {
        // The spelling is that of the attribute. The member starts as false, so an answer without
        // the attribute reads as a failure and not as a success.
        v.attribute(QStringLiteral("IsSucceded"), IsSucceded);
        v.attribute(QStringLiteral("Message_"), Message_);
    }
};

// Carries two booleans with different meanings: IsSucceded tells whether the operation worked, and
// Value is its answer. A false Value with a true IsSucceded is a proper answer and not an error.
struct FlagResponse : Response
{
    VP_SERVICE_CLASS("FlagResponse")
    bool Value = false;
    template <typename V> void visit(V &v)
    {
        Response::visit(v);
        v.attribute(QStringLiteral("Value"), Value);
    }
};

// One registered user, with one postbox and one sender box alias. SystemUserWithAlias holds lists
// of aliases instead.
struct SystemUser
{
    // The two dates are kept as the text the service sent. A date in an unexpected form therefore
    // does not make the answer malformed, and parsing is left to the caller.
    VP_SERVICE_CLASS("SystemUser")
    std::optional<QString> Identifier, PostboxAlias, SenderboxAlias, Title, Type_, SystemCreateDate,
        FirstCreateDate;
    bool Enabled = false;
    template <typename V> void visit(V &v)
    {
        v.attribute(QStringLiteral("Identifier"), Identifier);
        v.attribute(QStringLiteral("PostboxAlias"), PostboxAlias);
        v.attribute(QStringLiteral("SenderboxAlias"), SenderboxAlias);
        v.attribute(QStringLiteral("Title"), Title);
        v.attribute(QStringLiteral("Type_"), Type_);
        v.attribute(QStringLiteral("SystemCreateDate"), SystemCreateDate);
        v.attribute(QStringLiteral("FirstCreateDate"), FirstCreateDate);
        v.attribute(QStringLiteral("Enabled"), Enabled);
    }
};

// One page of users. The counts come from the service and are not derived from Items, which holds
// this page only: with 400 users and a page size of 150, TotalCount is 400 while Items has at most
// 150.
struct PagedResponseOfSystemUser
{
    VP_SERVICE_CLASS("PagedResponseOfSystemUser")
    int PageIndex = 0, PageSize = 0, TotalCount = 0, TotalPages = 0;
    // The entries repeat under the name Items without a holder, so this is a plain list that is
    // empty when none came.
    QList<SystemUser> Items;
    template <typename V> void visit(V &v)
    {
        v.attribute(QStringLiteral("PageIndex"), PageIndex);
        v.attribute(QStringLiteral("PageSize"), PageSize);
        v.attribute(QStringLiteral("TotalCount"), TotalCount);
        v.attribute(QStringLiteral("TotalPages"), TotalPages);
        v.element(QStringLiteral("Items"), Items);
    }
};

// Value can be missing even when the answer itself was read, so check the pointer, IsSucceded and
// then Value before going through the users.
struct SystemUsersResponse : Response
{
    VP_SERVICE_CLASS("SystemUsersResponse")
    std::optional<PagedResponseOfSystemUser> Value;
    template <typename V> void visit(V &v)
    {
        Response::visit(v);
        v.element(QStringLiteral("Value"), Value);
    }
};

// Looks like PagedResponseOfSystemUser but its items sit in a holder: Items contains InvoiceInfo
// elements, read by list and not by element. Using the other form would not find them.
struct PagedResponseOfInvoiceInfo
{
    VP_SERVICE_CLASS("PagedResponseOfInvoiceInfo")
    int PageIndex = 0, PageSize = 0, TotalCount = 0, TotalPages = 0;
    // Optional, so test it before looping; a page may come without the holder.
    std::optional<QList<InvoiceInfo>> Items;
    template <typename V> void visit(V &v)
    {
        v.attribute(QStringLiteral("PageIndex"), PageIndex);
        v.attribute(QStringLiteral("PageSize"), PageSize);
        v.attribute(QStringLiteral("TotalCount"), TotalCount);
        v.attribute(QStringLiteral("TotalPages"), TotalPages);
        v.list(QStringLiteral("Items"), QStringLiteral("InvoiceInfo"), Items);
    }
};

// Carries whole invoices with their UBL trees. InboxInvoiceListResponse gives a flat summary line
// for each invoice instead.
struct InvoicesResponse : Response
{
    VP_SERVICE_CLASS("InvoicesResponse")
    std::optional<PagedResponseOfInvoiceInfo> Value;
    template <typename V> void visit(V &v)
    {
        Response::visit(v);
        v.element(QStringLiteral("Value"), Value);
    }
};

// The adapter's header declares this type in advance by name and as a struct, so a rename has to
// be made there as well.
struct InvoiceStatusInfo
{
    VP_SERVICE_CLASS("InvoiceStatusInfo")
    InvoiceStatus Status = InvoiceStatus::Draft;
    // Comes beside Status as a number of its own; it is not the ordinal of the enum and must not
    // be cast to it.
    int StatusCode = 0;
    std::optional<QString> InvoiceId, Message_;
    template <typename V> void visit(V &v)
    {
        v.attribute(QStringLiteral("Status"), Status);
        v.attribute(QStringLiteral("StatusCode"), StatusCode);
        v.attribute(QStringLiteral("InvoiceId"), InvoiceId);
        v.attribute(QStringLiteral("Message_"), Message_);
    }
};

// A plain list without a holder. No entries and no Value element look the same, so an empty list
// has to be handled as "state unknown" and not as a state.
struct InvoiceStatusResponse : Response
{
    VP_SERVICE_CLASS("InvoiceStatusResponse")
    QList<InvoiceStatusInfo> Value;
    template <typename V> void visit(V &v)
    {
        // Success of the query as a whole is read here; the state and message of each single
        // invoice are in the entries of Value.
        Response::visit(v);
        v.element(QStringLiteral("Value"), Value);
    }
};

// Tells which invoice came out of a send or a draft. Id and Number are separate optional texts, so
// one can be present without the other.
struct InvoiceIdentity
{
    VP_SERVICE_CLASS("InvoiceIdentity")
    std::optional<QString> Id, Number;
    // Starts as eInvoice, so an answer without the attribute is indistinguishable from one that
    // names it.
    InvoiceScenarioType InvoiceScenario = InvoiceScenarioType::eInvoice;
    template <typename V> void visit(V &v)
    {
        v.attribute(QStringLiteral("Id"), Id);
        v.attribute(QStringLiteral("Number"), Number);
        v.attribute(QStringLiteral("InvoiceScenario"), InvoiceScenario);
    }
};

// The result of SendInvoice, SaveAsDraft and their compressed forms. Value has one entry per
// identity returned; check its size before taking the first.
struct InvoiceIdentitiesResponse : Response
{
    VP_SERVICE_CLASS("InvoiceIdentitiesResponse")
    QList<InvoiceIdentity> Value;
    template <typename V> void visit(V &v)
    {
        Response::visit(v);
        v.element(QStringLiteral("Value"), Value);
    }
};

// Types of the operations that the program does not call; the contract names them, their members
// are those of the service's description.

struct BinaryRequestData
{
    // Hash and Data travel side by side, and the caller has to keep them in step, since a change
    // of the bytes does not renew the hash.
    VP_SERVICE_CLASS("BinaryRequestData")
    std::optional<QString> Hash;
    std::optional<QByteArray> Data;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("Hash"), Hash);
        v.element(QStringLiteral("Data"), Data);
    }
};

// A single invoice without paging, in the same InvoiceInfo form that the paged queries use for
// their items.
struct InvoiceResponse : Response
{
    VP_SERVICE_CLASS("InvoiceResponse")
    std::optional<InvoiceInfo> Value;
    template <typename V> void visit(V &v)
    {
        Response::visit(v);
        v.element(QStringLiteral("Value"), Value);
    }
};

// Gives the invoice as bytes where InvoiceInfo gives it as an object tree. The identifying texts
// are attributes, and only the bytes are a child element.
struct InvoiceData
{
    VP_SERVICE_CLASS("InvoiceData")
    std::optional<QString> LocalDocumentId, ExtraInformation, InvoiceId;
    std::optional<QByteArray> Data;
    template <typename V> void visit(V &v)
    {
        v.attribute(QStringLiteral("LocalDocumentId"), LocalDocumentId);
        v.attribute(QStringLiteral("ExtraInformation"), ExtraInformation);
        v.attribute(QStringLiteral("InvoiceId"), InvoiceId);
        v.element(QStringLiteral("Data"), Data);
    }
};

// Shared by the operations that fetch one invoice as data and as PDF, for both the inbox and the
// outbox.
struct InvoiceDataResponse : Response
{
    VP_SERVICE_CLASS("InvoiceDataResponse")
    std::optional<InvoiceData> Value;
    template <typename V> void visit(V &v)
    {
        Response::visit(v);
        v.element(QStringLiteral("Value"), Value);
    }
};

// Its items repeat without a holder, as with the users and unlike PagedResponseOfInvoiceInfo.
struct PagedResponseOfInvoiceData
{
    VP_SERVICE_CLASS("PagedResponseOfInvoiceData")
    int PageIndex = 0, PageSize = 0, TotalCount = 0, TotalPages = 0;
    QList<InvoiceData> Items;
    template <typename V> void visit(V &v)
    {
        v.attribute(QStringLiteral("PageIndex"), PageIndex);
        v.attribute(QStringLiteral("PageSize"), PageSize);
        v.attribute(QStringLiteral("TotalCount"), TotalCount);
        v.attribute(QStringLiteral("TotalPages"), TotalPages);
        v.element(QStringLiteral("Items"), Items);
    }
};

struct InvoicesDataResponse : Response
{
    VP_SERVICE_CLASS("InvoicesDataResponse")
    std::optional<PagedResponseOfInvoiceData> Value;
    template <typename V> void visit(V &v)
    {
        Response::visit(v);
        v.element(QStringLiteral("Value"), Value);
    }
};

// The outcome of a signature check. Its Data is text, whereas the Data of InvoiceData is bytes.
struct VerificationResult
{
    VP_SERVICE_CLASS("VerificationResult")
    bool IsVerified = false;
    std::optional<QString> Data;
    // Optional, so a result can come without a signing time.
    std::optional<QDateTime> SigningDate;
    template <typename V> void visit(V &v)
    {
        v.attribute(QStringLiteral("IsVerified"), IsVerified);
        v.element(QStringLiteral("Data"), Data);
        v.nillable(QStringLiteral("SigningDate"), SigningDate);
    }
};

// A rendered invoice with an optional verification beside it. Html can be missing, so test it
// before display.
struct ViewResult
{
    VP_SERVICE_CLASS("ViewResult")
    std::optional<QString> Html;
    std::optional<VerificationResult> Verification;
    bool IsUsingDefaultXslt = false;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("Html"), Html);
        v.element(QStringLiteral("Verification"), Verification);
        v.element(QStringLiteral("IsUsingDefaultXslt"), IsUsingDefaultXslt);
    }
};

// The common answer of the three view operations: inbox invoice, outbox invoice and the response
// to an outbox invoice.
struct InvoiceViewResponse : Response
{
    VP_SERVICE_CLASS("InvoiceViewResponse")
    std::optional<ViewResult> Value;
    template <typename V> void visit(V &v)
    {
        Response::visit(v);
        v.element(QStringLiteral("Value"), Value);
    }
};

// Built like InvoiceStatusInfo but with another enumeration. Success here concerns the delivery of
// the response and says nothing about whether the invoice was approved or declined.
struct DocumentResponseStatusInfo
{
    VP_SERVICE_CLASS("DocumentResponseStatusInfo")
    DocumentResponseEntityStatus Status = DocumentResponseEntityStatus::Waiting;
    int StatusCode = 0;
    std::optional<QString> InvoiceId, Message_;
    template <typename V> void visit(V &v)
    {
        v.attribute(QStringLiteral("Status"), Status);
        v.attribute(QStringLiteral("StatusCode"), StatusCode);
        v.attribute(QStringLiteral("InvoiceId"), InvoiceId);
        v.attribute(QStringLiteral("Message_"), Message_);
    }
};

// As with the invoice states, match the entries by their InvoiceId and allow for an empty list.
struct DocumentResponseStatusResponse : Response
{
    VP_SERVICE_CLASS("DocumentResponseStatusResponse")
    QList<DocumentResponseStatusInfo> Value;
    template <typename V> void visit(V &v)
    {
        Response::visit(v);
        v.element(QStringLiteral("Value"), Value);
    }
};

/// A log entry; unlike the results, its message travels as an element.
struct LogRecordItem
{
    VP_SERVICE_CLASS("LogRecordItem")
    std::optional<QString> Creator;
    // Taken over as read; no conversion to local time happens here.
    QDateTime CreateDateUtc;
    std::optional<QString> RemoteIpAddress, LocalIpAddress, MachineName;
    // A number here and in SystemUserAlias, but a text in SystemUser and SystemUserDefinition, so
    // the same member name does not mean the same type.
    int Type_ = 0;
    std::optional<QString> Message_;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("Creator"), Creator);
        v.element(QStringLiteral("CreateDateUtc"), CreateDateUtc);
        v.element(QStringLiteral("RemoteIpAddress"), RemoteIpAddress);
        v.element(QStringLiteral("LocalIpAddress"), LocalIpAddress);
        v.element(QStringLiteral("MachineName"), MachineName);
        v.element(QStringLiteral("Type_"), Type_);
        v.element(QStringLiteral("Message_"), Message_);
    }
};

// Adds no member. It exists for its own type name, which the macro supplies in place of that of
// LogRecordItem.
struct InvoiceLogItem : LogRecordItem
{
    VP_SERVICE_CLASS("InvoiceLogItem")
    template <typename V> void visit(V &v) { LogRecordItem::visit(v); }
};

// Repeats the four members of InvoiceStatusInfo instead of deriving from it, so a change to one
// has to be carried over to the other by hand.
struct InvoiceStatusWithLogInfo
{
    VP_SERVICE_CLASS("InvoiceStatusWithLogInfo")
    InvoiceStatus Status = InvoiceStatus::Draft;
    int StatusCode = 0;
    std::optional<QString> InvoiceId, Message_;
    // The state of the envelope is reported apart from that of the invoice, and it has a number
    // only, without an enumeration.
    int EnvelopeStatusCode = 0;
    std::optional<QString> LocalDocumentId;
    QList<InvoiceLogItem> Logs;
    template <typename V> void visit(V &v)
    {
        v.attribute(QStringLiteral("Status"), Status);
        v.attribute(QStringLiteral("StatusCode"), StatusCode);
        v.attribute(QStringLiteral("InvoiceId"), InvoiceId);
        v.attribute(QStringLiteral("Message_"), Message_);
        v.attribute(QStringLiteral("EnvelopeStatusCode"), EnvelopeStatusCode);
        // From here on the members are child elements; the ones before are attributes of the same
        // element.
        v.element(QStringLiteral("LocalDocumentId"), LocalDocumentId);
        v.element(QStringLiteral("Logs"), Logs);
    }
};

struct InvoiceStatusWithLogResponse : Response
{
    VP_SERVICE_CLASS("InvoiceStatusWithLogResponse")
    QList<InvoiceStatusWithLogInfo> Value;
    template <typename V> void visit(V &v)
    {
        Response::visit(v);
        v.element(QStringLiteral("Value"), Value);
    }
};

// Pairs the id of the source with the id of its copy, so the caller can match the copies without
// relying on the order of the request.
struct ClonedInvoiceInfo
{
    VP_SERVICE_CLASS("ClonedInvoiceInfo")
    std::optional<QString> SourceInvoiceId, ClonedInvoiceId;
    template <typename V> void visit(V &v)
    {
        v.attribute(QStringLiteral("SourceInvoiceId"), SourceInvoiceId);
        v.attribute(QStringLiteral("ClonedInvoiceId"), ClonedInvoiceId);
    }
};

struct CloneInvoiceServiceResponse : Response
{
    VP_SERVICE_CLASS("CloneInvoiceServiceResponse")
    QList<ClonedInvoiceInfo> Value;
    template <typename V> void visit(V &v)
    {
        Response::visit(v);
        v.element(QStringLiteral("Value"), Value);
    }
};

// One date is parsed and the other, SystemCreateDate, stays text. Only a bad value in the parsed
// one can make the answer malformed.
struct SystemUserDefinition
{
    VP_SERVICE_CLASS("SystemUserDefinition")
    QDateTime CreateDateUtc;
    std::optional<QString> Identifier, Title, Type_, SystemCreateDate;
    template <typename V> void visit(V &v)
    {
        v.attribute(QStringLiteral("CreateDateUtc"), CreateDateUtc);
        v.attribute(QStringLiteral("Identifier"), Identifier);
        v.attribute(QStringLiteral("Title"), Title);
        v.attribute(QStringLiteral("Type_"), Type_);
        v.attribute(QStringLiteral("SystemCreateDate"), SystemCreateDate);
    }
};

// One alias of a user. The creation and deletion dates are texts as sent, and a missing deletion
// date stays unset and not empty.
struct SystemUserAlias
{
    VP_SERVICE_CLASS("SystemUserAlias")
    std::optional<QString> Alias;
    int Type_ = 0;
    std::optional<QString> SystemCreateDate, SystemDeleteDate;
    bool Enabled = false;
    template <typename V> void visit(V &v)
    {
        v.attribute(QStringLiteral("Alias"), Alias);
        v.attribute(QStringLiteral("Type_"), Type_);
        v.attribute(QStringLiteral("SystemCreateDate"), SystemCreateDate);
        v.attribute(QStringLiteral("SystemDeleteDate"), SystemDeleteDate);
        v.attribute(QStringLiteral("Enabled"), Enabled);
    }
};

// The user and the aliases by purpose: receiving and sending boxes, and the same pair for
// despatch. Each list is empty when its elements are absent.
struct SystemUserWithAlias
{
    VP_SERVICE_CLASS("SystemUserWithAlias")
    std::optional<SystemUserDefinition> Definition;
    QList<SystemUserAlias> ReceiverboxAliases, SenderboxAliases, DespatchReceiverboxAliases,
        DespatchSenderboxAliases;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("Definition"), Definition);
        // Each list has its own element name and no holder, so the name alone decides which list
        // an alias lands in; swapping two strings would mix receivers with senders without an
        // error.
        v.element(QStringLiteral("ReceiverboxAliases"), ReceiverboxAliases);
        v.element(QStringLiteral("SenderboxAliases"), SenderboxAliases);
        v.element(QStringLiteral("DespatchReceiverboxAliases"), DespatchReceiverboxAliases);
        v.element(QStringLiteral("DespatchSenderboxAliases"), DespatchSenderboxAliases);
    }
};

/// The query of the invoice lists. Its enumerated members (states, sorting) are held as their
/// wire names, since the service's list of values is not that of the contract.
struct InvoiceListQueryModel : PagedQueryContext
{
    VP_SERVICE_CLASS("InvoiceListQueryModel")
    std::optional<QDateTime> ExecutionStartDate, ExecutionEndDate, CreateStartDate, CreateEndDate;
    std::optional<QString> Status;
    // Plain lists without holders, so an empty one simply adds nothing to the query. The
    // InvoiceIds of InvoiceQueryModel, by contrast, is optional and has a holder with string
    // items.
    QStringList InvoiceIds, InvoiceNumbers, StatusInList, StatusNotInList;
    // The texts have to be the service's own names, because no table checks them here; a
    // misspelled column is noticed by the service at the earliest.
    std::optional<QString> SortColumn, SortMode;
    // Three states: unset does not filter, true and false each pick one side. Testing it as a
    // plain bool would confuse "unset" with "false".
    std::optional<bool> IsArchived;
    std::optional<QString> TargetTitle, TargetTcknVkn;
    template <typename V> void visit(V &v)
    {
        // The paging attributes come from the base; the remaining members of this query are child
        // elements.
        PagedQueryContext::visit(v);
        v.nillable(QStringLiteral("ExecutionStartDate"), ExecutionStartDate);
        v.nillable(QStringLiteral("ExecutionEndDate"), ExecutionEndDate);
        v.nillable(QStringLiteral("CreateStartDate"), CreateStartDate);
        v.nillable(QStringLiteral("CreateEndDate"), CreateEndDate);
        v.nillable(QStringLiteral("Status"), Status);
        v.element(QStringLiteral("InvoiceIds"), InvoiceIds);
        v.element(QStringLiteral("InvoiceNumbers"), InvoiceNumbers);
        v.element(QStringLiteral("StatusInList"), StatusInList);
        v.element(QStringLiteral("StatusNotInList"), StatusNotInList);
        v.nillable(QStringLiteral("SortColumn"), SortColumn);
        v.nillable(QStringLiteral("SortMode"), SortMode);
        v.nillable(QStringLiteral("IsArchived"), IsArchived);
        v.element(QStringLiteral("TargetTitle"), TargetTitle);
        v.element(QStringLiteral("TargetTcknVkn"), TargetTcknVkn);
    }
};

// Adds one flag to the common query, written as an attribute although the common filters are
// elements.
struct InboxInvoiceListQueryModel : InvoiceListQueryModel
{
    VP_SERVICE_CLASS("InboxInvoiceListQueryModel")
    bool OnlyNewestInvoices = false;
    template <typename V> void visit(V &v)
    {
        InvoiceListQueryModel::visit(v);
        v.attribute(QStringLiteral("OnlyNewestInvoices"), OnlyNewestInvoices);
    }
};

struct OutboxInvoiceListQueryModel : InvoiceListQueryModel
{
    // Unset asks for no particular scenario. This differs from InvoiceIdentity, where the scenario
    // has a fixed starting value.
    VP_SERVICE_CLASS("OutboxInvoiceListQueryModel")
    std::optional<InvoiceScenarioType> Scenario;
    template <typename V> void visit(V &v)
    {
        InvoiceListQueryModel::visit(v);
        v.nillable(QStringLiteral("Scenario"), Scenario);
    }
};

/// One entry of an invoice list; its message travels as an element.
struct InvoiceListItemBase
{
    // A flat summary with texts and numbers and no UBL tree. Most codes come in pairs, a name and
    // its number, such as Status with StatusCode; the two are read separately and not checked
    // against each other.
    VP_SERVICE_CLASS("InvoiceListItemBase")
    std::optional<QString> InvoiceId, DocumentId;
    QString Type_;
    int TypeCode = 0;
    std::optional<QString> TargetTcknVkn, TargetTitle, EnvelopeIdentifier;
    // Text and not InvoiceStatus, so a state unknown to the enumeration is still read. Comparing
    // it needs the service's names.
    QString Status;
    int StatusCode = 0;
    QString EnvelopeStatus;
    int EnvelopeStatusCode = 0;
    std::optional<QString> Message_;
    QDateTime CreateDateUtc;
    std::optional<QDateTime> ExecutionDate;
    // Amounts are binary doubles that start at zero: a missing amount reads as 0, and sums can be
    // off in the last digits. Round before comparing with a total.
    double PayableAmount = 0, TaxTotal = 0, TaxExclusiveAmount = 0;
    std::optional<QString> DocumentCurrencyCode;
    // A missing rate reads as 0, so test it before dividing or converting with it. The tax amounts
    // are named by percentage; the rate 0 has a taxable amount only, since zero percent yields no
    // tax.
    double ExchangeRate = 0, Vat1 = 0, Vat8 = 0, Vat10 = 0, Vat18 = 0, Vat20 = 0,
           Vat0TaxableAmount = 0, Vat1TaxableAmount = 0, Vat8TaxableAmount = 0,
           Vat10TaxableAmount = 0, Vat18TaxableAmount = 0, Vat20TaxableAmount = 0;
    std::optional<QString> OrderDocumentId;
    bool IsArchived = false;
    QString InvoiceTipType;
    int InvoiceTipTypeCode = 0;
    // All members are elements here, whereas the states in InvoiceStatusInfo are attributes. Only
    // ExecutionDate goes through nillable, because it is the one date that can be unset.
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("InvoiceId"), InvoiceId);
        v.element(QStringLiteral("DocumentId"), DocumentId);
        v.element(QStringLiteral("Type_"), Type_);
        v.element(QStringLiteral("TypeCode"), TypeCode);
        v.element(QStringLiteral("TargetTcknVkn"), TargetTcknVkn);
        v.element(QStringLiteral("TargetTitle"), TargetTitle);
        v.element(QStringLiteral("EnvelopeIdentifier"), EnvelopeIdentifier);
        v.element(QStringLiteral("Status"), Status);
        v.element(QStringLiteral("StatusCode"), StatusCode);
        v.element(QStringLiteral("EnvelopeStatus"), EnvelopeStatus);
        v.element(QStringLiteral("EnvelopeStatusCode"), EnvelopeStatusCode);
        v.element(QStringLiteral("Message_"), Message_);
        v.element(QStringLiteral("CreateDateUtc"), CreateDateUtc);
        v.nillable(QStringLiteral("ExecutionDate"), ExecutionDate);
        v.element(QStringLiteral("PayableAmount"), PayableAmount);
        v.element(QStringLiteral("TaxTotal"), TaxTotal);
        v.element(QStringLiteral("TaxExclusiveAmount"), TaxExclusiveAmount);
        v.element(QStringLiteral("DocumentCurrencyCode"), DocumentCurrencyCode);
        v.element(QStringLiteral("ExchangeRate"), ExchangeRate);
        v.element(QStringLiteral("Vat1"), Vat1);
        v.element(QStringLiteral("Vat8"), Vat8);
        v.element(QStringLiteral("Vat10"), Vat10);
        v.element(QStringLiteral("Vat18"), Vat18);
        v.element(QStringLiteral("Vat20"), Vat20);
        // The taxable amounts follow the taxes as a second group. Each pair of name and member has
        // to agree, since a mix-up between two doubles would compile and read without an error.
        v.element(QStringLiteral("Vat0TaxableAmount"), Vat0TaxableAmount);
        v.element(QStringLiteral("Vat1TaxableAmount"), Vat1TaxableAmount);
        v.element(QStringLiteral("Vat8TaxableAmount"), Vat8TaxableAmount);
        v.element(QStringLiteral("Vat10TaxableAmount"), Vat10TaxableAmount);
        v.element(QStringLiteral("Vat18TaxableAmount"), Vat18TaxableAmount);
        v.element(QStringLiteral("Vat20TaxableAmount"), Vat20TaxableAmount);
        v.element(QStringLiteral("OrderDocumentId"), OrderDocumentId);
        v.element(QStringLiteral("IsArchived"), IsArchived);
        v.element(QStringLiteral("InvoiceTipType"), InvoiceTipType);
        v.element(QStringLiteral("InvoiceTipTypeCode"), InvoiceTipTypeCode);
    }
};

// IsNew starts as false, so an entry without the element counts as already seen.
struct InboxInvoiceListItem : InvoiceListItemBase
{
    VP_SERVICE_CLASS("InboxInvoiceListItem")
    bool IsNew = false;
    template <typename V> void visit(V &v)
    {
        InvoiceListItemBase::visit(v);
        v.element(QStringLiteral("IsNew"), IsNew);
    }
};

// The scenario is an enumeration here although the base holds its states as text. An unknown
// scenario therefore makes the answer malformed, while an unknown state does not.
struct OutboxInvoiceListItem : InvoiceListItemBase
{
    VP_SERVICE_CLASS("OutboxInvoiceListItem")
    InvoiceScenarioType Scenario = InvoiceScenarioType::eInvoice;
    int ScenarioCode = 0;
    std::optional<QString> LocalDocumentId, ExtraInformation;
    template <typename V> void visit(V &v)
    {
        InvoiceListItemBase::visit(v);
        v.element(QStringLiteral("Scenario"), Scenario);
        v.element(QStringLiteral("ScenarioCode"), ScenarioCode);
        v.element(QStringLiteral("LocalDocumentId"), LocalDocumentId);
        v.element(QStringLiteral("ExtraInformation"), ExtraInformation);
    }
};

// The shared page of the two invoice lists. It has no xmlName of its own, so it serves as a base
// only; the derived types supply the name and inherit this visit unchanged.
template <typename Item> struct PagedListOf
{
    int PageIndex = 0, PageSize = 0, TotalCount = 0, TotalPages = 0;
    QList<Item> Items;
    template <typename V> void visit(V &v)
    {
        v.attribute(QStringLiteral("PageIndex"), PageIndex);
        v.attribute(QStringLiteral("PageSize"), PageSize);
        v.attribute(QStringLiteral("TotalCount"), TotalCount);
        v.attribute(QStringLiteral("TotalPages"), TotalPages);
        v.element(QStringLiteral("Items"), Items);
    }
};

// Needs no visit, since it adds no member to the template; the macro gives it the name that tells
// it apart from the outbox page.
struct PagedResponseOfInboxInvoiceListItem : PagedListOf<InboxInvoiceListItem>
{
    VP_SERVICE_CLASS("PagedResponseOfInboxInvoiceListItem")
};

struct PagedResponseOfOutboxInvoiceListItem : PagedListOf<OutboxInvoiceListItem>
{
    VP_SERVICE_CLASS("PagedResponseOfOutboxInvoiceListItem")
};

// The page is optional while its list of items is not, so one test of Value is enough before
// looping.
struct InboxInvoiceListResponse : Response
{
    VP_SERVICE_CLASS("InboxInvoiceListResponse")
    std::optional<PagedResponseOfInboxInvoiceListItem> Value;
    template <typename V> void visit(V &v)
    {
        Response::visit(v);
        v.element(QStringLiteral("Value"), Value);
    }
};

struct OutboxInvoiceListResponse : Response
{
    VP_SERVICE_CLASS("OutboxInvoiceListResponse")
    std::optional<PagedResponseOfOutboxInvoiceListItem> Value;
    template <typename V> void visit(V &v)
    {
        Response::visit(v);
        v.element(QStringLiteral("Value"), Value);
    }
};

// Holds a single user and not a list, because GetUserAliasses asks for one vknTckn.
struct UserAliassesResponse : Response
{
    VP_SERVICE_CLASS("UserAliassesResponse")
    std::optional<SystemUserWithAlias> Value;
    template <typename V> void visit(V &v)
    {
        Response::visit(v);
        v.element(QStringLiteral("Value"), Value);
    }
};

#undef VP_SERVICE_CLASS

/// The operations of the interface in its order.
const QStringList &IntegrationOperations();

/// The binding, registered once in the program's service registry: namespace, SOAPAction form,
/// style, every operation with its optional result element, the message types and the UBL types.
const soap::ServiceDescription &IntegrationBinding();

// Namespace names are compared character by character and are not fetched, so any change, even of
// a letter's case, makes the header unknown to the receiver.
inline const QString kWsseNs = QStringLiteral(
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd");
inline const QString kWsuNs = QStringLiteral(
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd");
// Two adjacent literals that the compiler joins: the address of the profile and the fragment that
// names the plain-text form.
inline const QString kPasswordTextType = QStringLiteral(
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0"
    "#PasswordText");

/// The WS-Security 1.0 header with a user-name token and a plain-text password; written as
/// "Security" with mustUnderstand="1".
class eFatura_Security : public soap::SoapHeader
{
public:
    // Takes both texts by value and moves them into the fields, so the header owns its copy of the
    // account.
    eFatura_Security(QString userName, QString password);
    soap::SoapElement toElement() const override;

    // Public and changeable, but separate from the userName and password of the client, which the
    // constructor of IIntegration sets from the same values.
    QString Username;
    QString Password;
};

/// The element names whose text is a secret in the copies of requests and answers: the password
/// and the whole security token.
QStringList IntegrationSecretElements();

/// The interface: one method per operation, the eight that the program calls first. Each method
/// is one blocking call; it returns the
/// result, or none when the answer carries no result element. A transport failure, a time-out,
/// an HTTP failure, a SOAP fault and a result value outside its form raise vp::soap::SoapError
/// (SoapFault) with their text.
class IIntegration
{
public:
    /// Calls go to `address` with HTTP Basic credentials and the security header built from the
    /// same account. An empty address is refused with vp::EfError.
    IIntegration(const QString &address, const QString &userName, const QString &password);
    /// The same through a client made on IntegrationBinding() by its owner (time-outs, hooks).
    IIntegration(std::unique_ptr<soap::SoapClient> client, const QString &address,
        const QString &userName, const QString &password);
    // With a declared destructor there is no implicit move, and the unique_ptr member rules out
    // copying. An IIntegration therefore stays where it was made and is handed on by pointer.
    ~IIntegration();

    // The reference is valid only as long as this object lives. It allows settings such as
    // time-outs to be changed between calls.
    soap::SoapClient &client() { return *m_client; }

    // The answer to the question is in Value, but only if the returned pointer is not null and
    // IsSucceded is true.
    std::unique_ptr<FlagResponse> IsEInvoiceUser(const QString &vknTckn, const QString &alias);
    std::unique_ptr<SystemUsersResponse> GetEInvoiceUsers(const PagedQueryContext &pagination);
    std::unique_ptr<InvoicesResponse> GetInboxInvoices(const InboxInvoiceQueryModel &query);
    std::unique_ptr<InvoiceStatusResponse> QueryInboxInvoiceStatus(const QStringList &invoiceIds);
    std::unique_ptr<FlagResponse> SendDocumentResponse(
        const QList<DocumentResponseInfo> &responses);
    std::unique_ptr<InvoiceStatusResponse> QueryOutboxInvoiceStatus(const QStringList &invoiceIds);
    // Returns the identities and not the states; the state of a sent invoice has to be asked for
    // with QueryOutboxInvoiceStatus.
    std::unique_ptr<InvoiceIdentitiesResponse> SendInvoice(const QList<InvoiceInfo> &invoices);
    std::unique_ptr<FlagResponse> CancelEArchiveInvoice(
        const EArchiveCancelInvoiceContext &request);

    // Operations of the interface that the program does not call, with the message types the
    // contract gives them.
    std::unique_ptr<FlagResponse> ValidateInvoice(const InvoiceType &invoice);
    std::unique_ptr<FlagResponse> SetInvoicesTaken(const QStringList &invoices);
    std::unique_ptr<InvoicesResponse> GetOutboxInvoices(const InvoiceQueryModel &query);
    std::unique_ptr<InvoiceIdentitiesResponse> SaveAsDraft(const QList<InvoiceInfo> &invoices);
    std::unique_ptr<FlagResponse> SendDraft(const QStringList &invoiceIds);
    std::unique_ptr<FlagResponse> CancelDraft(const QStringList &invoiceIds);
    std::unique_ptr<Response> RetrySendInvoices(const QStringList &invoiceIds);
    std::unique_ptr<FlagResponse> ChangeInvoiceArchiveStatus(
        const QStringList &invoiceIds, bool isInbox, bool isArchived);
    std::unique_ptr<UserAliassesResponse> GetUserAliasses(const QString &vknTckn);
    std::unique_ptr<InvoiceResponse> GetInboxInvoice(const QString &invoiceId);
    std::unique_ptr<InvoicesDataResponse> GetInboxInvoicesData(const InboxInvoiceQueryModel &query);
    std::unique_ptr<InvoiceDataResponse> GetInboxInvoiceData(const QString &invoiceId);
    std::unique_ptr<DocumentResponseStatusResponse> QueryDocumentResponseStatus(
        const QStringList &invoiceIds);
    std::unique_ptr<InvoiceResponse> GetOutboxInvoice(const QString &invoiceId);
    std::unique_ptr<InvoicesDataResponse> GetOutboxInvoicesData(const InvoiceQueryModel &query);
    std::unique_ptr<InvoiceDataResponse> GetOutboxInvoiceData(const QString &invoiceId);
    std::unique_ptr<InvoiceIdentitiesResponse> CompressedSaveAsDraft(const BinaryRequestData &data);
    std::unique_ptr<InvoiceIdentitiesResponse> CompressedSendInvoice(const BinaryRequestData &data);
    std::unique_ptr<InvoiceViewResponse> GetInboxInvoiceView(const QString &invoiceId);
    std::unique_ptr<InvoiceViewResponse> GetOutboxInvoiceView(const QString &invoiceId);
    std::unique_ptr<InvoiceViewResponse> GetOutboxInvoiceResponseView(const QString &invoiceId);
    std::unique_ptr<InvoiceStatusWithLogResponse> GetInboxInvoiceStatusWithLogs(
        const QStringList &invoiceIds);
    std::unique_ptr<InvoiceStatusWithLogResponse> GetOutboxInvoiceStatusWithLogs(
        const QStringList &invoiceIds);
    std::unique_ptr<CloneInvoiceServiceResponse> CloneInvoices(const QStringList &invoiceIds);
    std::unique_ptr<InvoiceDataResponse> GetInboxInvoicePdf(const QString &invoiceId);
    std::unique_ptr<InvoiceDataResponse> GetOutboxInvoicePdf(const QString &invoiceId);
    /// The style sheet of a view kind, named as the service names it ("Invoice" ...).
    std::unique_ptr<FlagResponse> SetXsltView(const QString &type_, const QString &fileContent);
    // Gives summary lines in place of whole invoices and takes its own, richer query, so the query
    // of GetInboxInvoices does not fit here.
    std::unique_ptr<InboxInvoiceListResponse> GetInboxInvoiceList(
        const InboxInvoiceListQueryModel &query);
    std::unique_ptr<OutboxInvoiceListResponse> GetOutboxInvoiceList(
        const OutboxInvoiceListQueryModel &query);

    /// Any operation of the interface with its parameter elements already built; the answer.
    soap::SoapAnswer call(const QString &operation, const QList<soap::SoapElement> &parameters);

private:
    // Defined in the source file and not here, so it can be used only there; a use from another
    // file would compile but fail to link.
    template <typename R>
    std::unique_ptr<R> callFor(
        const QString &operation, const QList<soap::SoapElement> &parameters);
    // Does not send anything: it builds the element that a caller then puts into its parameter
    // list.
    soap::SoapElement stringList(const QString &name, const QStringList &items) const;
    soap::SoapElement invoiceList(const QList<InvoiceInfo> &invoices) const;
    template <typename R>
    std::unique_ptr<R> byId(const QString &operation, const QString &invoiceId);

    // Set by both constructors before any method can run, so the methods use it without a null
    // test.
    std::unique_ptr<soap::SoapClient> m_client;
};

} // namespace vp::uyumsoft
